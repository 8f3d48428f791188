package com.kordo.kdpluginsdk;

import com.kordo.vanto.VantoUrl;

/** Test stand-in of the activity's link opener: records the links it is given. */
public final class StandInUrls {
    private StandInUrls() {}

    private static final java.util.List<String> opened = new java.util.ArrayList<>();

    public static void Install() {
        VantoUrl.SetOpener(url -> {
            synchronized (opened) { opened.add(url); }
            return true;
        });
    }

    public static void Uninstall() { VantoUrl.SetOpener(null); }

    public static int Count() {
        synchronized (opened) { return opened.size(); }
    }

    public static String Last() {
        synchronized (opened) { return opened.isEmpty() ? "" : opened.get(opened.size() - 1); }
    }
}
