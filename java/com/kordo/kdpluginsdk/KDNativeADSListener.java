package com.kordo.kdpluginsdk;

/** The listener proxy of the native side: every call goes to the C++ listener behind the handle. */
public final class KDNativeADSListener implements KDADSListener {
    private final long handle;

    public KDNativeADSListener(long handle) {
        this.handle = handle;
    }

    private static native void nativeCall(long handle, String callback, String adsID, String text, float amount);

    @Override public void onAdLoaded(String adsID) { nativeCall(handle, "onAdLoaded", adsID, null, 0f); }
    @Override public void onAdFailedToLoad(String adsID, String errorReason) {
        nativeCall(handle, "onAdFailedToLoad", adsID, errorReason, 0f);
    }
    @Override public void onAdStarted(String adsID) { nativeCall(handle, "onAdStarted", adsID, null, 0f); }
    @Override public void onAdOpened(String adsID) { nativeCall(handle, "onAdOpened", adsID, null, 0f); }
    @Override public void onAdClosed(String adsID) { nativeCall(handle, "onAdClosed", adsID, null, 0f); }
    @Override public void onAdLeftApplication(String adsID) { nativeCall(handle, "onAdLeftApplication", adsID, null, 0f); }
    @Override public void onAdRewarded(String adsID, String type, float amount) {
        nativeCall(handle, "onAdRewarded", adsID, type, amount);
    }
    @Override public void onAdCompleted(String adsID) { nativeCall(handle, "onAdCompleted", adsID, null, 0f); }
}
