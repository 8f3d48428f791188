package com.kordo.kdpluginsdk;

/** The ad callbacks the plugin sends, on any thread. */
public interface KDADSListener {
    void onAdLoaded(String adsID);
    void onAdFailedToLoad(String adsID, String errorReason);
    void onAdStarted(String adsID);
    void onAdOpened(String adsID);
    void onAdClosed(String adsID);
    void onAdLeftApplication(String adsID);
    void onAdRewarded(String adsID, String type, float amount);
    void onAdCompleted(String adsID);
}
