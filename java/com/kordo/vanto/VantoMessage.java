package com.kordo.vanto;

/** Sends a named message to a scene object on the engine's main thread, from any thread. */
public final class VantoMessage {
    private VantoMessage() {}

    public static native void Send(String objectName, String message, String argument);
}
