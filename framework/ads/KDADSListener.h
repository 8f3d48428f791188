// The plugin's ad callbacks. The plugin may call the proxy KDADSListener from any thread; the
// proxy hands every call to the main thread through Loom, where it reaches the IKDADSListener
// (the ad manager). On the device the proxy stands behind the Java interface
// "com.kordo.kdpluginsdk.KDADSListener".
#pragma once

#include <atomic>
#include <memory>
#include <string>

namespace Kordo {

class IKDADSListener {
public:
  virtual ~IKDADSListener() = default;
  virtual void onAdLoaded(const std::string& adsID) = 0;
  virtual void onAdFailedToLoad(const std::string& adsID, const std::string& errorReason) = 0;
  virtual void onAdStarted(const std::string& adsID) = 0;
  virtual void onAdOpened(const std::string& adsID) = 0;
  virtual void onAdClosed(const std::string& adsID) = 0;
  virtual void onAdLeftApplication(const std::string& adsID) = 0;
  virtual void onAdRewarded(const std::string& adsID, const std::string& type, float amount) = 0;
  virtual void onAdCompleted(const std::string& adsID) = 0;
};

class KDADSListener : public std::enable_shared_from_this<KDADSListener> {
public:
  static constexpr const char* JavaInterface = "com.kordo.kdpluginsdk.KDADSListener";

  explicit KDADSListener(IKDADSListener* listener) : m_Listener(listener) {}

  // Any thread.
  void onAdLoaded(std::string adsID);
  void onAdFailedToLoad(std::string adsID, std::string errorReason);
  void onAdStarted(std::string adsID);
  void onAdOpened(std::string adsID);
  void onAdClosed(std::string adsID);
  void onAdLeftApplication(std::string adsID);
  void onAdRewarded(std::string adsID, std::string type, float amount);
  void onAdCompleted(std::string adsID);

  // Calls already queued, and later ones, reach nobody (the listener is going away).
  void Detach() { m_Listener.store(nullptr); }

private:
  // Defined and used in the .cpp only.
  template <auto Callback, class... Args>
  void post(Args&&... args);
  std::atomic<IKDADSListener*> m_Listener;
};

}  // namespace Kordo
