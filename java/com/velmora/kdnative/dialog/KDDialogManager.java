package com.velmora.kdnative.dialog;

import com.kordo.vanto.VantoMessage;

/** Test stand-in of the native dialogs: a title starting with "yes" is confirmed, any other is closed, from a Java thread. */
public final class KDDialogManager {
    private KDDialogManager() {}

    private static int next = 100;

    private static synchronized int show(String title) {
        final int id = ++next;
        Thread t = new Thread(() ->
            VantoMessage.Send("KDDialogManager", title.startsWith("yes") ? "OnSubmit" : "OnCancel", Integer.toString(id)));
        t.setDaemon(true);
        t.start();
        return id;
    }

    public static int KDShowDialog(String title, String msg) { return show(title); }

    public static int KDShowDialogClose(String title, String msg, String close) { return show(title); }

    public static int KDShowDialogOK(String title, String msg, String ok, String close) { return show(title); }

    public static void KDDissmissDialog(int id) {}
}
