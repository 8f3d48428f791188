// The call surface of the native plugin: "call a static method of a class" and "call a method
// of an object the plugin returned", with values of a few kinds. The device reaches the Java
// plugin through JNI (KDJniBridge); the desktop serves the same names itself (KDDesktopPlugin).
// The wrappers of KDPluginSDKMgr are the only callers.
#pragma once

#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace Kordo {

class KDADSListener;
class KDPluginObject;

// None, bool, int, float, text, a plugin object, or the ads listener proxy.
using KDPluginValue = std::variant<std::monostate, bool, int, float, std::string, std::shared_ptr<KDPluginObject>,
                                   std::shared_ptr<KDADSListener>>;
using KDPluginArgs = std::vector<KDPluginValue>;

// The kind a call returns; the JNI form builds the method signature from it and the arguments.
enum class KDPluginType { Void, Bool, Int, Float, String, Object };

class KDPluginObject {
public:
  virtual ~KDPluginObject() = default;
  virtual KDPluginValue Call(const std::string& method, KDPluginType result, const KDPluginArgs& args) = 0;
};

class KDPluginBridge {
public:
  virtual ~KDPluginBridge() = default;
  // Whether the class can be reached (looked up once, then kept).
  virtual bool FindClass(const std::string& className) = 0;
  virtual KDPluginValue CallStatic(const std::string& className, const std::string& method, KDPluginType result,
                                   const KDPluginArgs& args) = 0;
  // Whether links opened by the engine go through this bridge while it is the active one
  // (the device's); the desktop leaves them to the platform.
  virtual bool OpensUrls() const { return false; }
  // Hands an already checked link on; whether it was.
  virtual bool OpenURL(const std::string& /*url*/) { return false; }
};

// Readers that answer the empty value of the kind when the value holds another kind.
bool KDPluginBool(const KDPluginValue& v);
int KDPluginInt(const KDPluginValue& v, int none = 0);
std::string KDPluginString(const KDPluginValue& v);
std::shared_ptr<KDPluginObject> KDPluginObjectOf(const KDPluginValue& v);

}  // namespace Kordo
