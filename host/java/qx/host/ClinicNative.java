package qx.host;

/** The natives of libclinic.so that drive the game (host/native/HostJni.cpp). Frame thread only. */
final class ClinicNative {
    private ClinicNative() {}

    /** Where the asset pack and the writable folder are; null keeps the library's default. */
    static native void nativeSetPaths(String assetsRoot, String writableDir);
    /** The start hook: the GL view of the frame size, then the game's launch. */
    static native boolean nativeStart(int width, int height, boolean virtualClock);
    /** One display refresh; false once the game has ended. */
    static native boolean nativeStep(float dt);
    static native float nativeAnimationInterval();
    static native boolean nativeIsAnimating();
    /** phase: 0 down, 1 move, 2 up, 3 cancel; screen pixels, origin top-left. */
    static native void nativeTouch(int phase, int id, float x, float y);
    /** key: 0 back, 1 menu (a press and its release). */
    static native void nativeKey(int key);
    static native void nativeBackground();
    static native void nativeForeground();
    /** After start: prints each touch and key the engine delivers ("host: touch began 0 at x, y"). */
    static native void nativeEchoInput();
    /** Writes the current frame as a PNG; false when it could not be written. */
    static native boolean nativeScreenshot(String path);
}
