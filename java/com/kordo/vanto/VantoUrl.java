package com.kordo.vanto;

/**
 * Opens links for the engine (Application::OpenURL on a device). The engine has checked the
 * link (http, https, market, itms-apps only). The app's activity installs how a link is shown,
 * usually a view intent; until it does, nothing opens and Open answers false.
 */
public final class VantoUrl {
    private VantoUrl() {}

    public interface Opener {
        boolean open(String url);
    }

    private static volatile Opener opener;

    public static void SetOpener(Opener o) { opener = o; }

    public static boolean Open(String url) {
        Opener o = opener;
        return o != null && url != null && o.open(url);
    }
}
