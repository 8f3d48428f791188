#include "framework/ads/KDADSListener.h"

#include "framework/core/Loom.h"

namespace Kordo {

template <auto Callback, class... Args>
void KDADSListener::post(Args&&... args) {
  // The proxy is kept alive by the queued action, so a call that arrives late is harmless.
  // One closure per callback, small enough to live inside Loom's queue item (no allocation);
  // the callback is a constant, not a pointer carried along.
  Loom::Post([self = shared_from_this(), ... a = std::forward<Args>(args)] {
    if (IKDADSListener* l = self->m_Listener.load()) (l->*Callback)(a...);
  });
}

void KDADSListener::onAdLoaded(std::string adsID) { post<&IKDADSListener::onAdLoaded>(std::move(adsID)); }
void KDADSListener::onAdFailedToLoad(std::string adsID, std::string errorReason) {
  post<&IKDADSListener::onAdFailedToLoad>(std::move(adsID), std::move(errorReason));
}
void KDADSListener::onAdStarted(std::string adsID) { post<&IKDADSListener::onAdStarted>(std::move(adsID)); }
void KDADSListener::onAdOpened(std::string adsID) { post<&IKDADSListener::onAdOpened>(std::move(adsID)); }
void KDADSListener::onAdClosed(std::string adsID) { post<&IKDADSListener::onAdClosed>(std::move(adsID)); }
void KDADSListener::onAdLeftApplication(std::string adsID) {
  post<&IKDADSListener::onAdLeftApplication>(std::move(adsID));
}
void KDADSListener::onAdRewarded(std::string adsID, std::string type, float amount) {
  post<&IKDADSListener::onAdRewarded>(std::move(adsID), std::move(type), amount);
}
void KDADSListener::onAdCompleted(std::string adsID) { post<&IKDADSListener::onAdCompleted>(std::move(adsID)); }

}  // namespace Kordo
