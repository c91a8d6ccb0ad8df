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
    /**
     * Writes the table of the main thread's CPU time per frame, by scene and step; its one-line
     * summary, or null when the file could not be written.
     */
    static native String nativeWriteFrameTimes(String path);

    // ---- What scripts and the random player ask of the game (host/native/HostInspect.h) ----

    /**
     * The node at a layout path ("p051_scene/layer_ani_001/gameWant"): {names found, shown 0|1,
     * left, top, width, height}, the rectangle in screen pixels (zero when not found).
     */
    static native float[] nativeFindNode(String path);
    /** The game number of the scene on show; -1 when no numbered scene runs. */
    static native int nativeSceneNumber();
    /** Switches to the scene of the number through its loading screen; false when it has none. */
    static native boolean nativeGotoScene(int gameNumber);
    /** A scene switch (its loading screen) is running. */
    static native boolean nativeIsSwitching();
    /** The stored text of a key; null when the store has no such key. */
    static native String nativeStoredValue(String key);
    /** Stores the text under the key and flushes the store. */
    static native void nativeStoreValue(String key, String value);
    /** Makes the GameNumbers the day's patients, all waiting (checked by the script's parser). */
    static native void nativeSetPatients(int[] games);
    /** Starts remembering the keys the sound player plays. */
    static native void nativeRecordSounds();
    /** The key was played since the last call for it (or since recording started). */
    static native boolean nativeTakeSoundPlayed(String key);
    /**
     * {left, top, width, height} per shown touch node on screen, topmost first, leaving out the
     * nodes named passOver (null: none).
     */
    static native float[] nativeTouchTargets(String passOver);
    /** Fingers a touch node has taken so far. */
    static native long nativeTouchClaims();
    /** Engine objects alive in the process. */
    static native long nativeLiveObjects();
    /** A hash of the frame's pixels (16 hex digits); "" without GL. */
    static native String nativeFrameHash();
}
