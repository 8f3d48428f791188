/*
 * Carries calls between the game and Java in both directions. Outward, CallStatic and
 * KDJniObject::Call turn the arguments into JNI values and a signature, look the method up, call
 * it by its return kind and convert the answer; a Java exception is cleared and logged, and the
 * caller gets an empty value. Inward, the constructor registers listenerCall and sendMessage as
 * native methods of two Java classes. The bridge must outlive the objects it returned, since they
 * hold a plain pointer to it.
 */
#include "framework/ads/KDJniBridge.h"

#if KORDO_HAS_JNI

#include <algorithm>

#include "engine/core/Debug.h"
#include "engine/core/Stagebit.h"
#include "framework/ads/KDADSListener.h"
#include "framework/core/Loom.h"

namespace Kordo {

namespace {

// JNI names classes with slashes: com.kordo.vanto.VantoUrl becomes com/kordo/vanto/VantoUrl.
std::string slashed(std::string name) {
  std::replace(name.begin(), name.end(), '.', '/');
  return name;
}

std::string text(JNIEnv* env, jstring s) {
  // A null Java string reads as empty text.
  if (!s) return {};
  const char* c = env->GetStringUTFChars(s, nullptr);
  std::string out = c ? c : "";
  if (c) env->ReleaseStringUTFChars(s, c);
  return out;
}

// KDNativeADSListener.nativeCall: any Java thread; the proxy queues onto the main thread.
void JNICALL listenerCall(JNIEnv* env, jclass, jlong handle, jstring callback, jstring adsID, jstring extra,
                          jfloat amount) {
  // The handle is the address of a shared_ptr that marshal stored in listeners_, so it is valid
  // only while the bridge lives. A zero handle or an empty pointer ends the call here.
  auto* holder = reinterpret_cast<std::shared_ptr<KDADSListener>*>(handle);
  if (!holder || !*holder) return;
  KDADSListener& l = **holder;
  const std::string cb = text(env, callback), id = text(env, adsID), t = text(env, extra);
  // Java sends the callback's name as text; a name outside this list is dropped silently. The
  // extra text is passed on only for a failed load and a reward, the amount only for a reward.
  if (cb == "onAdLoaded") l.onAdLoaded(id);
  else if (cb == "onAdFailedToLoad") l.onAdFailedToLoad(id, t);
  else if (cb == "onAdStarted") l.onAdStarted(id);
  else if (cb == "onAdOpened") l.onAdOpened(id);
  else if (cb == "onAdClosed") l.onAdClosed(id);
  else if (cb == "onAdLeftApplication") l.onAdLeftApplication(id);
  else if (cb == "onAdRewarded") l.onAdRewarded(id, t, amount);
  else if (cb == "onAdCompleted") l.onAdCompleted(id);
}

// VantoMessage.Send: any Java thread; delivered on the main thread to the named object.
void JNICALL sendMessage(JNIEnv* env, jclass, jstring object, jstring message, jstring argument) {
  // The strings are copied now because env and the jstring references belong to this call and
  // thread. The target is looked up only on delivery, so an object destroyed in between gives the
  // warning.
  Loom::QueueOnMainThread([o = text(env, object), m = text(env, message), a = text(env, argument)] {
    if (Vanto::Stagebit* target = Vanto::Stagebit::Find(o)) target->SendMessage(m, Vanto::Boxed(a), false);
    else Vanto::Debug::LogWarning("VantoMessage: no object " + o + " for " + m);
  });
}

const char* returnSig(KDPluginType t) {
  switch (t) {
    case KDPluginType::Void: return "V";
    case KDPluginType::Bool: return "Z";
    case KDPluginType::Int: return "I";
    case KDPluginType::Float: return "F";
    case KDPluginType::String: return "Ljava/lang/String;";
    case KDPluginType::Object: return "Ljava/lang/Object;";
  }
  return "V";
}

}  // namespace

// A Java object the plugin returned, kept by a global reference.
class KDJniObject : public KDPluginObject {
public:
  KDJniObject(KDJniBridge* bridge, jobject obj) : bridge_(bridge), obj_(obj) {}
  ~KDJniObject() override {
    // Env attaches the thread if needed, so the last owner may drop the object on a thread Java
    // has not seen.
    if (JNIEnv* env = bridge_->Env()) env->DeleteGlobalRef(obj_);
  }
  KDPluginValue Call(const std::string& method, KDPluginType type, const KDPluginArgs& args) override {
    JNIEnv* env = bridge_->Env();
    if (!env) return {};
    std::vector<jvalue> values;
    std::vector<jobject> locals;
    std::string sig;
    if (!bridge_->marshal(env, args, values, sig, locals)) return {};
    sig += returnSig(type);
    jclass cls = env->GetObjectClass(obj_);
    // The lookup needs the exact signature: one string argument and a Bool result give
    // (Ljava/lang/String;)Z. A miss leaves a Java exception pending and m null, so failed must run
    // before m is used.
    jmethodID m = env->GetMethodID(cls, method.c_str(), sig.c_str());
    KDPluginValue out;
    if (!bridge_->failed(env, "no method " + method + sig)) {
      jvalue r{};
      switch (type) {
        case KDPluginType::Void: env->CallVoidMethodA(obj_, m, values.data()); break;
        case KDPluginType::Bool: r.z = env->CallBooleanMethodA(obj_, m, values.data()); break;
        case KDPluginType::Int: r.i = env->CallIntMethodA(obj_, m, values.data()); break;
        case KDPluginType::Float: r.f = env->CallFloatMethodA(obj_, m, values.data()); break;
        case KDPluginType::String:
        case KDPluginType::Object: r.l = env->CallObjectMethodA(obj_, m, values.data()); break;
      }
      // After an exception r holds no usable value, so result runs only when failed finds none.
      if (!bridge_->failed(env, method + sig)) out = bridge_->result(env, type, r);
    }
    // On an attached native thread no return to Java frees local references, so they would pile up
    // if they were not deleted here.
    for (jobject l : locals) env->DeleteLocalRef(l);
    env->DeleteLocalRef(cls);
    return out;
  }

private:
  KDJniBridge* bridge_;
  jobject obj_;
};

KDJniBridge::KDJniBridge(JavaVM* vm) : vm_(vm) {
  JNIEnv* env = Env();
  if (!env) return;
  const JNINativeMethod listener[] = {
      {const_cast<char*>("nativeCall"),
       const_cast<char*>("(JLjava/lang/String;Ljava/lang/String;Ljava/lang/String;F)V"),
       reinterpret_cast<void*>(&listenerCall)}};
  const JNINativeMethod message[] = {
      {const_cast<char*>("Send"), const_cast<char*>("(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V"),
       reinterpret_cast<void*>(&sendMessage)}};
  // Looking both classes up here also caches them, so marshal can later use the listener proxy on
  // a thread whose own FindClass might not see the app's classes.
  jclass l = classOf(env, ListenerProxyClass);
  jclass m = classOf(env, MessageClass);
  ok_ = l && m && env->RegisterNatives(l, listener, 1) == 0 && env->RegisterNatives(m, message, 1) == 0;
  if (!ok_) {
    failed(env, "registering the bridge's native methods");
    Vanto::Debug::LogError("KDJniBridge: the bridge's Java classes are missing");
  }
}

KDJniBridge::~KDJniBridge() {
  if (JNIEnv* env = Env())
    for (auto& [name, cls] : classes_) env->DeleteGlobalRef(cls);
}

JNIEnv* KDJniBridge::Env() const {
  JNIEnv* env = nullptr;
  // An environment is valid only on its own thread, so it is asked for at each call and not
  // stored. A thread that is not attached yet is attached now.
  if (vm_->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) == JNI_OK) return env;
  if (vm_->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) != JNI_OK) return nullptr;
  return env;
}

bool KDJniBridge::failed(JNIEnv* env, const std::string& what) {
  if (!env->ExceptionCheck()) return false;
  jthrowable e = env->ExceptionOccurred();
  // The exception is cleared first because FindClass and the toString call may not run with one
  // pending. If toString throws too, that is cleared as well and detail stays empty.
  env->ExceptionClear();
  std::string detail;
  if (jclass t = env->FindClass("java/lang/Throwable")) {
    jmethodID ts = env->GetMethodID(t, "toString", "()Ljava/lang/String;");
    auto s = static_cast<jstring>(env->CallObjectMethod(e, ts));
    if (!env->ExceptionCheck()) detail = text(env, s);
    env->ExceptionClear();
    env->DeleteLocalRef(t);
  }
  env->DeleteLocalRef(e);
  Vanto::Debug::LogError("KDJniBridge: " + what + ": " + detail);
  return true;
}

jclass KDJniBridge::classOf(JNIEnv* env, const std::string& className) {
  std::lock_guard<std::mutex> g(lock_);
  // Only found classes are kept; a missing one is looked up again next time. The stored reference
  // is global because a local one is not valid on other threads or after the native call returns.
  if (auto it = classes_.find(className); it != classes_.end()) return it->second;
  jclass local = env->FindClass(slashed(className).c_str());
  if (!local) {
    env->ExceptionClear();  // a missing class is an answer, not an error
    return nullptr;
  }
  auto global = static_cast<jclass>(env->NewGlobalRef(local));
  env->DeleteLocalRef(local);
  classes_[className] = global;
  return global;
}

bool KDJniBridge::FindClass(const std::string& className) {
  JNIEnv* env = Env();
  return env && classOf(env, className);
}

// Builds the signature without its return type, which the caller adds: {"banner", 10, 20} gives
// (Ljava/lang/String;II). References made for the arguments go into locals, for the caller to
// delete after the call.
bool KDJniBridge::marshal(JNIEnv* env, const KDPluginArgs& args, std::vector<jvalue>& out, std::string& sig,
                          std::vector<jobject>& locals) {
  sig.assign(1, '(');  // not sig = "(": GCC 12 warns wrongly (-Wrestrict) on that form
  for (const KDPluginValue& a : args) {
    jvalue v{};
    if (const bool* b = std::get_if<bool>(&a)) v.z = *b, sig += "Z";
    else if (const int* i = std::get_if<int>(&a)) v.i = *i, sig += "I";
    else if (const float* f = std::get_if<float>(&a)) v.f = *f, sig += "F";
    else if (const auto* s = std::get_if<std::string>(&a)) {
      v.l = env->NewStringUTF(s->c_str());
      locals.push_back(v.l);
      sig += "Ljava/lang/String;";
    } else if (const auto* l = std::get_if<std::shared_ptr<KDADSListener>>(&a)) {
      jclass proxy = classOf(env, ListenerProxyClass);
      if (!proxy || !*l) return false;
      // The shared_ptr sits on the heap so that its address, which travels to Java as a jlong,
      // stays the same when the vector grows. Entries stay until the bridge is destroyed, as Java
      // may call back much later.
      listeners_.push_back(std::make_unique<std::shared_ptr<KDADSListener>>(*l));
      jmethodID ctor = env->GetMethodID(proxy, "<init>", "(J)V");
      v.l = env->NewObject(proxy, ctor, reinterpret_cast<jlong>(listeners_.back().get()));
      if (failed(env, "making the listener proxy")) return false;
      locals.push_back(v.l);
      // The signature must name the parameter type the Java method declares, not the proxy's own
      // class.
      sig += "Lcom/kordo/kdpluginsdk/KDADSListener;";
    } else {
      // Objects are only returned by the plugin, never handed back to it.
      Vanto::Debug::LogError("KDJniBridge: an argument of a kind Java calls do not take");
      return false;
    }
    out.push_back(v);
  }
  sig += ")";
  return true;
}

KDPluginValue KDJniBridge::result(JNIEnv* env, KDPluginType type, jvalue v) {
  switch (type) {
    case KDPluginType::Void: return {};
    case KDPluginType::Bool: return bool(v.z);
    case KDPluginType::Int: return int(v.i);
    case KDPluginType::Float: return float(v.f);
    case KDPluginType::String: {
      std::string s = text(env, static_cast<jstring>(v.l));
      if (v.l) env->DeleteLocalRef(v.l);
      return s;
    }
    case KDPluginType::Object: {
      // A null object becomes the empty value, which KDPluginObjectOf reads as nullptr. Otherwise
      // a global reference is taken, which KDJniObject's destructor releases.
      if (!v.l) return {};
      jobject g = env->NewGlobalRef(v.l);
      env->DeleteLocalRef(v.l);
      return std::shared_ptr<KDPluginObject>(std::make_shared<KDJniObject>(this, g));
    }
  }
  return {};
}

KDPluginValue KDJniBridge::CallStatic(const std::string& className, const std::string& method, KDPluginType type,
                                      const KDPluginArgs& args) {
  JNIEnv* env = Env();
  if (!env) return {};
  jclass cls = classOf(env, className);
  if (!cls) {
    Vanto::Debug::LogWarning("KDJniBridge: no class " + className);
    return {};
  }
  std::vector<jvalue> values;
  std::vector<jobject> locals;
  std::string sig;
  KDPluginValue out;
  if (marshal(env, args, values, sig, locals)) {
    sig += returnSig(type);
    jmethodID m = env->GetStaticMethodID(cls, method.c_str(), sig.c_str());
    if (!failed(env, "no static method " + className + "." + method + sig)) {
      jvalue r{};
      switch (type) {
        case KDPluginType::Void: env->CallStaticVoidMethodA(cls, m, values.data()); break;
        case KDPluginType::Bool: r.z = env->CallStaticBooleanMethodA(cls, m, values.data()); break;
        case KDPluginType::Int: r.i = env->CallStaticIntMethodA(cls, m, values.data()); break;
        case KDPluginType::Float: r.f = env->CallStaticFloatMethodA(cls, m, values.data()); break;
        case KDPluginType::String:
        case KDPluginType::Object: r.l = env->CallStaticObjectMethodA(cls, m, values.data()); break;
      }
      if (!failed(env, className + "." + method + sig)) out = result(env, type, r);
    }
  }
  // cls is the cached global reference and must stay; only the argument references are deleted,
  // also when marshal stopped halfway.
  for (jobject l : locals) env->DeleteLocalRef(l);
  return out;
}

bool KDJniBridge::OpenURL(const std::string& url) {
  if (!FindClass(UrlClass)) {
    Vanto::Debug::LogWarning(std::string("KDJniBridge: no class ") + UrlClass + "; the link " + url + " is not opened");
    return false;
  }
  // False also when Java throws: CallStatic then answers the empty value, which KDPluginBool reads
  // as false.
  return KDPluginBool(CallStatic(UrlClass, "Open", KDPluginType::Bool, {url}));
}

}  // namespace Kordo

#endif
