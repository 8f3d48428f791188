// The only code that talks to the native plugin: the SDK entry points (ads, analytics, further
// SDKs, store channel, exit) and thin wrappers around the objects the plugin returns.
#pragma once

#include <memory>
#include <string>

#include "framework/ads/KDADSListener.h"
#include "framework/ads/KDPluginBridge.h"

namespace Kordo {

// The ads object of the plugin. The unit id is the name every call carries.
class KDADSPlugin {
public:
  virtual ~KDADSPlugin() = default;
  virtual void Create(const std::string& name) = 0;
  virtual void CreateCustom(const std::string& name, int x, int y, int width, int height) = 0;
  virtual void LoadAds(const std::string& name) = 0;
  virtual void ShowAds(const std::string& name) = 0;
  virtual void HideAds(const std::string& name) = 0;
  virtual bool AdsIsReady(const std::string& name) = 0;
  // Screen pixels, origin top left.
  virtual void ForceUpdatePosition(const std::string& name, int x, int y) = 0;
  virtual void Destory(const std::string& name) = 0;
  virtual bool IsPermission(const std::string& name) = 0;
};

// Forwards each operation to the plugin's ads object method of the same name. Without an
// object every call does nothing and both queries answer false.
class KDADSPluginAndroid : public KDADSPlugin {
public:
  KDADSPluginAndroid(std::shared_ptr<KDPluginObject> ads, std::shared_ptr<KDADSListener> listener)
      : m_Ads(std::move(ads)), m_Listener(std::move(listener)) {}

  void Create(const std::string& name) override;
  void CreateCustom(const std::string& name, int x, int y, int width, int height) override;
  void LoadAds(const std::string& name) override;
  void ShowAds(const std::string& name) override;
  void HideAds(const std::string& name) override;
  bool AdsIsReady(const std::string& name) override;
  void ForceUpdatePosition(const std::string& name, int x, int y) override;
  void Destory(const std::string& name) override;
  bool IsPermission(const std::string& name) override;

  bool HasAdsObject() const { return m_Ads != nullptr; }

private:
  KDPluginValue call(const char* method, KDPluginType result, KDPluginArgs args);
  std::shared_ptr<KDPluginObject> m_Ads;
  std::shared_ptr<KDADSListener> m_Listener;  // kept as long as the plugin may call it
};

class KDAnalysisPluginAndroid {
public:
  explicit KDAnalysisPluginAndroid(std::shared_ptr<KDPluginObject> obj) : m_Object(std::move(obj)) {}
  const std::shared_ptr<KDPluginObject>& Object() const { return m_Object; }

private:
  std::shared_ptr<KDPluginObject> m_Object;
};

class KDOtherSDKPluginAndroid {
public:
  explicit KDOtherSDKPluginAndroid(std::shared_ptr<KDPluginObject> obj) : m_Object(std::move(obj)) {}
  const std::shared_ptr<KDPluginObject>& Object() const { return m_Object; }

private:
  std::shared_ptr<KDPluginObject> m_Object;
};

class KDPluginSDKMgr {
public:
  static constexpr const char* PluginClass = "com.kordo.kdpluginsdk.KDPluginSDK";

  // The bridge every call goes through. Until one is installed, the desktop plugin serves.
  static std::shared_ptr<KDPluginBridge> Bridge();
  // Installs a bridge and forgets what the previous one returned (device start-up, tests).
  // A bridge that opens links becomes the engine's link opener (Application::OpenURL) while
  // it is installed.
  static void SetBridge(std::shared_ptr<KDPluginBridge> bridge);

  // Looks the plugin class up; without it every entry point below does nothing.
  static void Init();
  static bool IsInit();
  static std::shared_ptr<KDADSPlugin> InitADS(const std::string& config, float scale,
                                              std::shared_ptr<KDADSListener> listener);
  static void InitAnalysis(const std::string& config);
  static void InitOtherSDK(const std::string& config);
  // Empty without the plugin.
  static std::string ChannelName();
  static void ExiteGame();

  static KDAnalysisPluginAndroid* Analysis();
  static KDOtherSDKPluginAndroid* OtherSDK();

  KDPluginSDKMgr() = delete;
};

}  // namespace Kordo
