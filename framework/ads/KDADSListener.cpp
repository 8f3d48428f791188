#include "framework/ads/KDADSListener.h"

#include "framework/core/Loom.h"

namespace Kordo {

template <class Call>
void KDADSListener::post(Call call) {
  // The proxy is kept alive by the queued action, so a call that arrives late is harmless.
  // Queued as Loom's own action type: one closure per callback, not a closure in a closure.
  Loom::QueueOnMainThread(LoomAction([self = shared_from_this(), call = std::move(call)](const Vanto::Boxed&) {
                            if (IKDADSListener* l = self->m_Listener.load()) call(*l);
                          }),
                          Vanto::Boxed());
}

void KDADSListener::onAdLoaded(std::string adsID) {
  post([id = std::move(adsID)](IKDADSListener& l) { l.onAdLoaded(id); });
}
void KDADSListener::onAdFailedToLoad(std::string adsID, std::string errorReason) {
  post([id = std::move(adsID), r = std::move(errorReason)](IKDADSListener& l) { l.onAdFailedToLoad(id, r); });
}
void KDADSListener::onAdStarted(std::string adsID) {
  post([id = std::move(adsID)](IKDADSListener& l) { l.onAdStarted(id); });
}
void KDADSListener::onAdOpened(std::string adsID) {
  post([id = std::move(adsID)](IKDADSListener& l) { l.onAdOpened(id); });
}
void KDADSListener::onAdClosed(std::string adsID) {
  post([id = std::move(adsID)](IKDADSListener& l) { l.onAdClosed(id); });
}
void KDADSListener::onAdLeftApplication(std::string adsID) {
  post([id = std::move(adsID)](IKDADSListener& l) { l.onAdLeftApplication(id); });
}
void KDADSListener::onAdRewarded(std::string adsID, std::string type, float amount) {
  post([id = std::move(adsID), t = std::move(type), amount](IKDADSListener& l) { l.onAdRewarded(id, t, amount); });
}
void KDADSListener::onAdCompleted(std::string adsID) {
  post([id = std::move(adsID)](IKDADSListener& l) { l.onAdCompleted(id); });
}

}  // namespace Kordo
