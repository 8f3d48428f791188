package com.kordo.kdpluginsdk;

import java.util.ArrayList;
import java.util.HashSet;
import java.util.List;
import java.util.Set;

/** Test stand-in of the ads object: fills every load except ids containing "fail"; callbacks come from a Java thread. */
public final class StandInAds {
    private final KDADSListener listener;
    private final String config;
    private final float scale;
    private final List<String> calls = new ArrayList<>();
    private final Set<String> ready = new HashSet<>();

    StandInAds(String config, float scale, KDADSListener listener) {
        this.config = config;
        this.scale = scale;
        this.listener = listener;
    }

    private synchronized void log(String call) { calls.add(call); }

    private void later(Runnable r) {
        Thread t = new Thread(r, "standin-ads");
        t.setDaemon(true);
        t.start();
    }

    public void Create(String name) { log("Create(" + name + ")"); }

    public void CreateCustom(String name, int x, int y, int width, int height) {
        log("CreateCustom(" + name + "," + x + "," + y + "," + width + "," + height + ")");
    }

    public void LoadAds(String name) {
        log("LoadAds(" + name + ")");
        later(() -> {
            if (name.contains("fail")) {
                listener.onAdFailedToLoad(name, "stand-in: no fill");
            } else {
                synchronized (this) { ready.add(name); }
                listener.onAdLoaded(name);
            }
        });
    }

    public void ShowAds(String name) {
        log("ShowAds(" + name + ")");
        synchronized (this) { ready.remove(name); }
        later(() -> {
            listener.onAdOpened(name);
            listener.onAdStarted(name);
            if (name.contains("reward")) listener.onAdRewarded(name, "complete", 1f);
            listener.onAdCompleted(name);
            listener.onAdClosed(name);
        });
    }

    public void HideAds(String name) { log("HideAds(" + name + ")"); }

    public synchronized boolean AdsIsReady(String name) {
        log("AdsIsReady(" + name + ")");
        return ready.contains(name);
    }

    public void ForceUpdatePosition(String name, int x, int y) { log("ForceUpdatePosition(" + name + "," + x + "," + y + ")"); }

    public void Destory(String name) { log("Destory(" + name + ")"); }

    public boolean IsPermission(String name) {
        log("IsPermission(" + name + ")");
        return true;
    }

    /** Stand-in only: the calls so far, one per line, and the InitAds arguments first. */
    public synchronized String Calls() {
        StringBuilder b = new StringBuilder("InitAds(" + config + "," + scale + ")");
        for (String c : calls) b.append('\n').append(c);
        return b.toString();
    }
}
