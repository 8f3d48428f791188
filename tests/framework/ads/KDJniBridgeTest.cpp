// The JNI bridge inside an embedded JVM, against the Java stand-in of the plugin (java/).
// Skipped where the build found no JDK.
#include <gtest/gtest.h>

#include <thread>

#include "engine/core/Debug.h"
#include "framework/ads/KDDialogManager.h"
#include "framework/ads/KDJniBridge.h"
#include "tests/framework/ads/AdsTestSupport.h"

using namespace Kordo;

#if defined(__SANITIZE_THREAD__)
// The JVM is not built for the race detector: its own locking is invisible to it, so the
// libc calls it makes race on paper. Our side of the bridge stays checked.
extern "C" const char* __tsan_default_suppressions() { return "called_from_lib:libjvm.so\n"; }
#endif

#if KORDO_HAS_JNI && defined(KORDO_TEST_JAR)
// Guards the test bodies below. Without it the tests still exist but have empty bodies, and SetUp
// reports them as skipped.
#define KD_JNI_TESTS 1
namespace {

// One VM per process: JNI cannot make a second one.
[[maybe_unused]] JavaVM* Vm() {  // unused where the JNI tests skip (under ASan)
  // Built on first use and kept for the life of the process. A failed start is kept as null as
  // well, so it is not tried again and each test reports it in SetUp.
  static JavaVM* vm = [] {
    JavaVM* out = nullptr;
    JNIEnv* env = nullptr;
    JavaVMOption options[2];
    // The jar path is a string literal joined on at compile time. The cast is needed because the
    // JNI struct takes a plain char pointer.
    options[0].optionString = const_cast<char*>("-Djava.class.path=" KORDO_TEST_JAR);
    options[1].optionString = const_cast<char*>("-Xrs");  // leave the process's signals alone
    JavaVMInitArgs args{};
    args.version = JNI_VERSION_1_8;
    args.nOptions = 2;
    args.options = options;
    // An option the VM does not know makes the start fail instead of being dropped silently.
    args.ignoreUnrecognized = JNI_FALSE;
    return JNI_CreateJavaVM(&out, reinterpret_cast<void**>(&env), &args) == JNI_OK ? out : nullptr;
  }();
  return vm;
}

// Notes the thread of each loaded callback and then calls the base, without which the unit would
// miss its own handling of the load.
struct LoadedOn : KDRewardedvideoUnit {
  using KDRewardedvideoUnit::KDRewardedvideoUnit;
  std::vector<std::thread::id> threads;
  void onAdLoaded() override {
    threads.push_back(std::this_thread::get_id());
    KDRewardedvideoUnit::onAdLoaded();
  }
};

struct Answers {
  std::vector<bool> got;
  void on(bool b) { got.push_back(b); }
};

}  // namespace
#endif

// Runs the ads fixture with the Java plugin in place of the desktop one. The base SetUp comes
// first, since this one then replaces the bridge, and Init comes last because it has to look up
// the plugin through the new bridge.
class JniBridge : public AdsTest::AdsFixture {
protected:
  void SetUp() override {
#ifndef KD_JNI_TESTS
    GTEST_SKIP() << "built without a JDK";
#elif defined(__SANITIZE_ADDRESS__)
    // The JVM takes SIGSEGV for its own null checks, which the address checker treats as a crash.
    GTEST_SKIP() << "the embedded JVM does not run under the address sanitizer";
#else
    AdsFixture::SetUp();
    ASSERT_NE(Vm(), nullptr) << "the embedded JVM did not start";
    auto bridge = std::make_shared<KDJniBridge>(Vm());
    ASSERT_TRUE(bridge->Ok());
    jni = bridge;
    KDPluginSDKMgr::SetBridge(jni);
    KDPluginSDKMgr::Init();
#endif
  }
  // Keeps the bridge alive and lets a test call Java directly, even after another bridge has been
  // set on the manager.
  std::shared_ptr<KDPluginBridge> jni;
};

TEST_F(JniBridge, EntryPointsReachTheJavaPlugin) {
#ifdef KD_JNI_TESTS
  EXPECT_TRUE(KDPluginSDKMgr::IsInit());
  EXPECT_EQ(KDPluginSDKMgr::ChannelName(), "standin");
  // The VM and its static fields are shared by the tests of this process, so the count is compared
  // with its earlier value, not with a fixed number.
  const int before = KDPluginInt(jni->CallStatic(KDPluginSDKMgr::PluginClass, "ExitCount", KDPluginType::Int, {}));
  KDPluginSDKMgr::ExiteGame();
  EXPECT_EQ(KDPluginInt(jni->CallStatic(KDPluginSDKMgr::PluginClass, "ExitCount", KDPluginType::Int, {})), before + 1);
  KDPluginSDKMgr::InitAnalysis("{}");
  ASSERT_NE(KDPluginSDKMgr::Analysis(), nullptr);
  EXPECT_NE(KDPluginSDKMgr::Analysis()->Object(), nullptr);

  Vanto::Debug::ClearCaptured();
  // A method that does not exist must give an empty value and leave no Java exception behind that
  // would upset the calls that follow.
  EXPECT_TRUE(std::holds_alternative<std::monostate>(
      jni->CallStatic(KDPluginSDKMgr::PluginClass, "NoSuchMethod", KDPluginType::Int, {std::string("x")})));
  // The signature is built from the arguments and the result type: one string and an int result
  // give (Ljava/lang/String;)I. The log shows it in full, so a mismatch with the Java side can be
  // found.
  EXPECT_TRUE(Vanto::Debug::Contains("NoSuchMethod(Ljava/lang/String;)I", Vanto::LogLevel::Error));
  EXPECT_FALSE(jni->FindClass("com.kordo.kdpluginsdk.Missing"));
#endif
}

TEST_F(JniBridge, AdCallbacksFromAJavaThreadReachTheManagerOnTheMainThread) {
#ifdef KD_JNI_TESTS
  auto reward = std::make_shared<LoadedOn>("rewardedvideo");
  // Loading this id is expected to fail, which covers the failure callback next to the successful
  // one.
  auto failing = std::make_shared<KDBannerUnit>("banner_fail");
  AdsTest::RewardProbe probe;
  probe.Listen();
  InitAds({reward, failing});
  // The callbacks start on a Java thread and take effect only once they are handed over to this
  // one, so both outcomes have to be waited for.
  ASSERT_TRUE(Until([&] { return !reward->threads.empty() && failing->IsFailed(); }));
  EXPECT_EQ(reward->threads, std::vector<std::thread::id>{std::this_thread::get_id()});
  EXPECT_TRUE(mgr->AdsIsReady("rewardedvideo"));
  ASSERT_EQ(mgr->ShowAds("rewardedvideo"), KDAdsCode::OK);
  ASSERT_TRUE(Until([&] { return !probe.got.empty(); }));
  EXPECT_EQ(probe.got, std::vector<bool>{true});
  ASSERT_TRUE(Until([&] { return mgr->AdsIsReady("rewardedvideo"); })) << "reloaded after closing";

  auto ads = std::dynamic_pointer_cast<KDADSPluginAndroid>(mgr->KDADSPlugin());
  ASSERT_TRUE(ads && ads->HasAdsObject());
  // Nothing is read back here: the call only has to get through to Java with its two ints.
  mgr->ForceUpdatePosition("banner_fail", 3, 4);
  KDEventManager::SP().RemoveAllEvent(&probe);
#endif
}

TEST_F(JniBridge, NativeDialogAnswersComeBackAsMessages) {
#ifdef KD_JNI_TESTS
  // Both dialogs are open at the same time with a probe each, so an answer sent to the wrong id
  // would show as swapped results.
  Answers yes, no;
  auto a = KDDialogManager::SP().ShowDialogOK("yes?", "m", "OK", "Close",
                                              KDDialogHandle::From<&Answers::on>(&yes));
  auto b = KDDialogManager::SP().ShowDialog("no", "m", KDDialogHandle::From<&Answers::on>(&no));
  EXPECT_GT(a->ID, 100);
  EXPECT_NE(a->ID, b->ID);
  ASSERT_TRUE(Until([&] { return !yes.got.empty() && !no.got.empty(); }));
  EXPECT_EQ(yes.got, std::vector<bool>{true});
  EXPECT_EQ(no.got, std::vector<bool>{false});
#endif
}

TEST_F(JniBridge, LinksOfTheEngineGoToJavaWhileTheBridgeIsActive) {
#ifdef KD_JNI_TESTS
  const char* urls = "com.kordo.kdpluginsdk.StandInUrls";
  // The opener is static Java state that can outlive a test, so it is removed first to start from
  // a known point.
  jni->CallStatic(urls, "Uninstall", KDPluginType::Void, {});
  EXPECT_FALSE(Vanto::Application::OpenURL("https://example.com")) << "no opener in the activity yet";

  jni->CallStatic(urls, "Install", KDPluginType::Void, {});
  const int before = KDPluginInt(jni->CallStatic(urls, "Count", KDPluginType::Int, {}));
  EXPECT_TRUE(Vanto::Application::OpenURL("market://details?id=com.kordo.lwgame"));
  EXPECT_FALSE(Vanto::Application::OpenURL("javascript:alert(1)"));
  // Only the market link counts; the refused javascript one adds nothing, and the last link seen
  // is still the market one.
  EXPECT_EQ(KDPluginInt(jni->CallStatic(urls, "Count", KDPluginType::Int, {})), before + 1);
  EXPECT_EQ(KDPluginString(jni->CallStatic(urls, "Last", KDPluginType::String, {})), "market://details?id=com.kordo.lwgame");

  // Another bridge takes over: links go to the platform again.
  KDPluginSDKMgr::SetBridge(std::make_shared<KDDesktopPlugin>(KDDesktopPlugin::DefaultSettings()));
  EXPECT_TRUE(Vanto::Application::OpenURL("https://example.com/after"));
  EXPECT_EQ(t.platform().OpenedUrls(), std::vector<std::string>{"https://example.com/after"});
  // The count stands still although the Java opener is installed, so the link did not go to both
  // sides.
  EXPECT_EQ(KDPluginInt(jni->CallStatic(urls, "Count", KDPluginType::Int, {})), before + 1);
  // Goes through the held bridge, as the manager now uses the desktop one, and leaves no opener
  // behind for later tests.
  jni->CallStatic(urls, "Uninstall", KDPluginType::Void, {});
#endif
}
