// The plugin bridge of the device: the Java plugin reached through JNI. Built where <jni.h> is
// available (KORDO_HAS_JNI); on desktop it runs inside an embedded JVM in the tests.
#pragma once

#if KORDO_HAS_JNI

#include <jni.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "framework/ads/KDPluginBridge.h"

namespace Kordo {

class KDJniBridge : public KDPluginBridge {
public:
  // Java classes of the bridge itself, whose native methods Attach registers.
  static constexpr const char* ListenerProxyClass = "com.kordo.kdpluginsdk.KDNativeADSListener";
  static constexpr const char* MessageClass = "com.kordo.vanto.VantoMessage";
  // Opens links for the engine: static boolean Open(String url).
  static constexpr const char* UrlClass = "com.kordo.vanto.VantoUrl";

  // The VM stays the caller's. Registers the native methods of the bridge's Java classes;
  // check Ok() (false when they are missing, the reason is logged).
  explicit KDJniBridge(JavaVM* vm);
  ~KDJniBridge() override;
  bool Ok() const { return ok_; }

  bool FindClass(const std::string& className) override;
  KDPluginValue CallStatic(const std::string& className, const std::string& method, KDPluginType result,
                           const KDPluginArgs& args) override;
  // Links go to UrlClass.Open on the device.
  bool OpensUrls() const override { return true; }
  bool OpenURL(const std::string& url) override;

  // The calling thread's environment (attached on first use).
  JNIEnv* Env() const;
  JavaVM* VM() const { return vm_; }

private:
  friend class KDJniObject;
  jclass classOf(JNIEnv* env, const std::string& className);  // global ref, cached
  // Builds the argument array and the "(...)" part of the signature; false on an unusable value.
  bool marshal(JNIEnv* env, const KDPluginArgs& args, std::vector<jvalue>& out, std::string& sig,
               std::vector<jobject>& locals);
  KDPluginValue result(JNIEnv* env, KDPluginType type, jvalue v);
  bool failed(JNIEnv* env, const std::string& what);  // clears and logs a pending Java exception

  JavaVM* vm_;
  bool ok_ = false;
  std::mutex lock_;
  std::map<std::string, jclass> classes_;
  std::vector<std::unique_ptr<std::shared_ptr<KDADSListener>>> listeners_;  // behind Java handles
};

}  // namespace Kordo

#endif
