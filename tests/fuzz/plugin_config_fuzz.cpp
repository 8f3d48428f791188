// The plugin's configuration texts (ads, analytics, other services) as the desktop plugin reads
// them. The game hands them over decoded from UTF-8, so the input is decoded the same way.
#include <memory>

#include "framework/ads/KDADSListener.h"
#include "framework/ads/KDDesktopPlugin.h"
#include "framework/ads/KDPluginSDKMgr.h"
#include "framework/data/KDEncrypt.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  VantoFuzz::GameApp();
  static auto listener = std::make_shared<Kordo::KDADSListener>(nullptr);
  const std::string text = Kordo::KDEncrypt::utf8.GetString(Kordo::KDBytes(data, data + size));
  Kordo::KDDesktopPlugin plugin(Kordo::KDDesktopPlugin::DefaultSettings());
  const std::string cls = Kordo::KDPluginSDKMgr::PluginClass;
  plugin.CallStatic(cls, "InitAds", Kordo::KDPluginType::Object, {text, 1.0f, listener});
  plugin.CallStatic(cls, "InitAnalysis", Kordo::KDPluginType::Object, {text});
  plugin.CallStatic(cls, "InitOtherSDK", Kordo::KDPluginType::Object, {text});
  VantoFuzz::EndInput();
  return 0;
}
