package com.kordo.kdpluginsdk;

/** Test stand-in of the plugin's entry points. */
public final class KDPluginSDK {
    private KDPluginSDK() {}

    static volatile int exits = 0;

    public static Object InitAds(String config, float scale, KDADSListener listener) {
        return new StandInAds(config, scale, listener);
    }

    public static Object InitAnalysis(String config) { return new Object(); }

    public static Object InitOtherSDK(String config) { return new Object(); }

    public static String GetChannelName() { return "standin"; }

    public static void ExiteGame() { exits++; }

    /** Stand-in only: how often ExiteGame was called. */
    public static int ExitCount() { return exits; }
}
