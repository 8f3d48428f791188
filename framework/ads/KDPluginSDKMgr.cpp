/*
 * Keeps the one plugin bridge of the process and the wrappers around what the plugin returned, in
 * one State behind one lock. SetBridge or the first Bridge() supplies the bridge; Init then looks
 * up the plugin class, and until that succeeds the other entry points make no plugin call.
 * Installing another bridge drops the result, so Init and the further set-up calls must run again.
 * Plugin calls are made without holding the lock, because it is not recursive and Bridge() takes
 * it itself.
 */
#include "framework/ads/KDPluginSDKMgr.h"

#include <mutex>

#include "engine/core/Debug.h"
#include "engine/core/Platform.h"
#include "framework/ads/KDDesktopPlugin.h"

namespace Kordo {

namespace {

struct State {
  std::mutex lock;
  std::shared_ptr<KDPluginBridge> bridge;
  bool found = false;
  std::unique_ptr<KDAnalysisPluginAndroid> analysis;
  std::unique_ptr<KDOtherSDKPluginAndroid> other;
  bool opensUrls = false;  // the engine's link opener is ours
};

State& S() {
  // Never freed, so the state can still be used while static objects are destroyed at exit.
  static State* s = new State();
  return *s;
}

// Null when the plugin class was not found.
std::shared_ptr<KDPluginBridge> found() { return KDPluginSDKMgr::IsInit() ? KDPluginSDKMgr::Bridge() : nullptr; }

}  // namespace

std::shared_ptr<KDPluginBridge> KDPluginSDKMgr::Bridge() {
  // The returned shared_ptr keeps the bridge alive for the caller even if SetBridge replaces it
  // meanwhile.
  std::lock_guard<std::mutex> g(S().lock);
  if (!S().bridge) S().bridge = std::make_shared<KDDesktopPlugin>(KDDesktopPlugin::DefaultSettings());
  return S().bridge;
}

void KDPluginSDKMgr::SetBridge(std::shared_ptr<KDPluginBridge> bridge) {
  const bool opens = bridge && bridge->OpensUrls();
  bool wasOurs;
  {
    // The block ends before the engine is called, so the lock is not held there. Resetting the
    // wrappers makes pointers given out earlier by Analysis and OtherSDK invalid.
    std::lock_guard<std::mutex> g(S().lock);
    S().bridge = std::move(bridge);
    S().found = false;
    S().analysis.reset();
    S().other.reset();
    // Remembered so that the engine's opener is removed only if this class had set it.
    wasOurs = S().opensUrls;
    S().opensUrls = opens;
  }
  // The opener asks for the bridge at each call, so a link never reaches one that is gone.
  if (opens)
    Vanto::Application::SetUrlOpener([](const std::string& url) {
      auto b = Bridge();
      return b && b->OpensUrls() && b->OpenURL(url);
    });
  else if (wasOurs)
    Vanto::Application::SetUrlOpener({});
}

void KDPluginSDKMgr::Init() {
  const bool ok = Bridge()->FindClass(PluginClass);
  if (!ok) Vanto::Debug::LogWarning(std::string("KDPluginSDKMgr: no native plugin class ") + PluginClass);
  std::lock_guard<std::mutex> g(S().lock);
  S().found = ok;
}

bool KDPluginSDKMgr::IsInit() {
  std::lock_guard<std::mutex> g(S().lock);
  return S().found;
}

std::shared_ptr<KDADSPlugin> KDPluginSDKMgr::InitADS(const std::string& config, float scale,
                                                     std::shared_ptr<KDADSListener> listener) {
  std::shared_ptr<KDPluginObject> ads;
  // Over JNI a null listener makes marshalling fail, so no ads object comes back. The wrapper is
  // returned all the same and is never null; HasAdsObject tells the cases apart.
  if (auto b = found())
    ads = KDPluginObjectOf(b->CallStatic(PluginClass, "InitAds", KDPluginType::Object, {config, scale, listener}));
  return std::make_shared<KDADSPluginAndroid>(std::move(ads), std::move(listener));
}

void KDPluginSDKMgr::InitAnalysis(const std::string& config) {
  auto b = found();
  if (!b) return;
  auto obj = KDPluginObjectOf(b->CallStatic(PluginClass, "InitAnalysis", KDPluginType::Object, {config}));
  std::lock_guard<std::mutex> g(S().lock);
  // A second call replaces the wrapper, so a pointer taken from Analysis() before is no longer
  // valid. The wrapper is made even when the plugin returned no object; Object() is then null.
  S().analysis = std::make_unique<KDAnalysisPluginAndroid>(std::move(obj));
}

void KDPluginSDKMgr::InitOtherSDK(const std::string& config) {
  auto b = found();
  if (!b) return;
  auto obj = KDPluginObjectOf(b->CallStatic(PluginClass, "InitOtherSDK", KDPluginType::Object, {config}));
  std::lock_guard<std::mutex> g(S().lock);
  S().other = std::make_unique<KDOtherSDKPluginAndroid>(std::move(obj));
}

std::string KDPluginSDKMgr::ChannelName() {
  auto b = found();
  return b ? KDPluginString(b->CallStatic(PluginClass, "GetChannelName", KDPluginType::String, {})) : std::string();
}

void KDPluginSDKMgr::ExiteGame() {
  if (auto b = found()) b->CallStatic(PluginClass, "ExiteGame", KDPluginType::Void, {});
}

KDAnalysisPluginAndroid* KDPluginSDKMgr::Analysis() {
  std::lock_guard<std::mutex> g(S().lock);
  return S().analysis.get();
}

KDOtherSDKPluginAndroid* KDPluginSDKMgr::OtherSDK() {
  std::lock_guard<std::mutex> g(S().lock);
  return S().other.get();
}

KDPluginValue KDADSPluginAndroid::call(const char* method, KDPluginType result, KDPluginArgs args) {
  // Without an ads object the empty value comes back, which KDPluginBool reads as false.
  return m_Ads ? m_Ads->Call(method, result, args) : KDPluginValue{};
}

void KDADSPluginAndroid::Create(const std::string& name) { call("Create", KDPluginType::Void, {name}); }
void KDADSPluginAndroid::CreateCustom(const std::string& name, int x, int y, int width, int height) {
  // The argument kinds choose the Java method: one text and four ints look for
  // (Ljava/lang/String;IIII)V over JNI.
  call("CreateCustom", KDPluginType::Void, {name, x, y, width, height});
}
void KDADSPluginAndroid::LoadAds(const std::string& name) { call("LoadAds", KDPluginType::Void, {name}); }
void KDADSPluginAndroid::ShowAds(const std::string& name) { call("ShowAds", KDPluginType::Void, {name}); }
void KDADSPluginAndroid::HideAds(const std::string& name) { call("HideAds", KDPluginType::Void, {name}); }
bool KDADSPluginAndroid::AdsIsReady(const std::string& name) {
  return KDPluginBool(call("AdsIsReady", KDPluginType::Bool, {name}));
}
void KDADSPluginAndroid::ForceUpdatePosition(const std::string& name, int x, int y) {
  call("ForceUpdatePosition", KDPluginType::Void, {name, x, y});
}
void KDADSPluginAndroid::Destory(const std::string& name) { call("Destory", KDPluginType::Void, {name}); }
bool KDADSPluginAndroid::IsPermission(const std::string& name) {
  return KDPluginBool(call("IsPermission", KDPluginType::Bool, {name}));
}

}  // namespace Kordo
