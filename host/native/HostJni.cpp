// The library's JNI entry points: the load hook, and the natives of qx.host.ClinicNative through
// which the Java host drives and inspects the game (host/java).
#include <jni.h>

#include <vector>

#include "bridge/QXJavaBridge.h"
#include "engine/platform/JniHelper.h"
#include "engine/scene/Node.h"
#include "host/native/FrameTimes.h"
#include "host/native/HostInspect.h"
#include "host/native/HostLoop.h"

using engine::JniHelper;

extern "C" {

JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
    JniHelper::setJavaVM(vm);
    // Found now, with the class loader of the code loading the library: threads attached from
    // native code later would only see the system class loader.
    JniHelper::getClass(QXJavaBridge::kJavaClassName);
    return JNI_VERSION_1_6;
}

JNIEXPORT void JNICALL Java_qx_host_ClinicNative_nativeSetPaths(JNIEnv* env, jclass, jstring assetsRoot,
                                                                jstring writableDir) {
    host::setPaths(JniHelper::getString(env, assetsRoot), JniHelper::getString(env, writableDir));
}

JNIEXPORT jboolean JNICALL Java_qx_host_ClinicNative_nativeStart(JNIEnv*, jclass, jint width, jint height,
                                                                 jboolean virtualClock) {
    return host::start(width, height, virtualClock) ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jboolean JNICALL Java_qx_host_ClinicNative_nativeStep(JNIEnv*, jclass, jfloat dt) {
    return host::step(dt) ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jfloat JNICALL Java_qx_host_ClinicNative_nativeAnimationInterval(JNIEnv*, jclass) {
    return host::getAnimationInterval();
}

JNIEXPORT jboolean JNICALL Java_qx_host_ClinicNative_nativeIsAnimating(JNIEnv*, jclass) {
    return host::isAnimating() ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT void JNICALL Java_qx_host_ClinicNative_nativeTouch(JNIEnv*, jclass, jint phase, jint id, jfloat x,
                                                             jfloat y) {
    if (phase < 0 || phase > 3) return;
    host::touch(static_cast<host::TouchPhase>(phase), id, x, y);
}

JNIEXPORT void JNICALL Java_qx_host_ClinicNative_nativeKey(JNIEnv*, jclass, jint key) {
    if (key == 0 || key == 1) host::key(static_cast<host::Key>(key));
}

JNIEXPORT void JNICALL Java_qx_host_ClinicNative_nativeBackground(JNIEnv*, jclass) { host::enterBackground(); }

JNIEXPORT void JNICALL Java_qx_host_ClinicNative_nativeForeground(JNIEnv*, jclass) { host::enterForeground(); }

JNIEXPORT void JNICALL Java_qx_host_ClinicNative_nativeEchoInput(JNIEnv*, jclass) { host::echoInput(); }

// Writes the frame-time table to the path; its summary line, or null when it could not be written.
JNIEXPORT jstring JNICALL Java_qx_host_ClinicNative_nativeWriteFrameTimes(JNIEnv* env, jclass, jstring path) {
    const std::string summary = host::writeFrameTimes(JniHelper::getString(env, path));
    return summary.empty() ? nullptr : env->NewStringUTF(summary.c_str());
}

JNIEXPORT jboolean JNICALL Java_qx_host_ClinicNative_nativeScreenshot(JNIEnv* env, jclass, jstring path) {
    return host::screenshot(JniHelper::getString(env, path)) ? JNI_TRUE : JNI_FALSE;
}

// The node at a layout path: {found names, shown (0 or 1), left, top, width, height} in screen
// pixels; the rectangle is zero when the node was not found.
JNIEXPORT jfloatArray JNICALL Java_qx_host_ClinicNative_nativeFindNode(JNIEnv* env, jclass, jstring path) {
    int found = 0;
    engine::Node* node = host::findNode(JniHelper::getString(env, path), &found);
    engine::Rect r;
    if (node) r = host::screenRectOf(node);
    const jfloat values[] = {static_cast<jfloat>(found), host::isShown(node) ? 1.0f : 0.0f,
                             r.origin.x, r.origin.y, r.size.width, r.size.height};
    jfloatArray array = env->NewFloatArray(6);
    if (array) env->SetFloatArrayRegion(array, 0, 6, values);
    return array;
}

JNIEXPORT jint JNICALL Java_qx_host_ClinicNative_nativeSceneNumber(JNIEnv*, jclass) {
    return host::currentSceneNumber();
}

JNIEXPORT jboolean JNICALL Java_qx_host_ClinicNative_nativeGotoScene(JNIEnv*, jclass, jint gameNumber) {
    return host::gotoScene(gameNumber) ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jboolean JNICALL Java_qx_host_ClinicNative_nativeIsSwitching(JNIEnv*, jclass) {
    return host::isSwitching() ? JNI_TRUE : JNI_FALSE;
}

// The stored text of the key, or null when the store has no such key.
JNIEXPORT jstring JNICALL Java_qx_host_ClinicNative_nativeStoredValue(JNIEnv* env, jclass, jstring key) {
    bool exists = false;
    const std::string value = host::storedValue(JniHelper::getString(env, key), &exists);
    return exists ? env->NewStringUTF(value.c_str()) : nullptr;
}

JNIEXPORT void JNICALL Java_qx_host_ClinicNative_nativeStoreValue(JNIEnv* env, jclass, jstring key, jstring value) {
    host::storeValue(JniHelper::getString(env, key), JniHelper::getString(env, value));
}

JNIEXPORT void JNICALL Java_qx_host_ClinicNative_nativeSetPatients(JNIEnv* env, jclass, jintArray games) {
    std::vector<jint> numbers(static_cast<std::size_t>(env->GetArrayLength(games)));
    env->GetIntArrayRegion(games, 0, static_cast<jsize>(numbers.size()), numbers.data());
    host::setPatients(std::vector<int>(numbers.begin(), numbers.end()));
}

JNIEXPORT void JNICALL Java_qx_host_ClinicNative_nativeRecordSounds(JNIEnv*, jclass) { host::recordSounds(); }

JNIEXPORT jboolean JNICALL Java_qx_host_ClinicNative_nativeTakeSoundPlayed(JNIEnv* env, jclass, jstring key) {
    return host::takeSoundPlayed(JniHelper::getString(env, key)) ? JNI_TRUE : JNI_FALSE;
}

// {left, top, width, height} per touch node, topmost first, in screen pixels; nodes named
// passOver (when not null) are left out.
JNIEXPORT jfloatArray JNICALL Java_qx_host_ClinicNative_nativeTouchTargets(JNIEnv* env, jclass, jstring passOver) {
    std::vector<jfloat> values;
    for (const engine::Rect& r : host::touchTargetRects(passOver ? JniHelper::getString(env, passOver) : std::string()))
        values.insert(values.end(), {r.origin.x, r.origin.y, r.size.width, r.size.height});
    jfloatArray array = env->NewFloatArray(static_cast<jsize>(values.size()));
    if (array) env->SetFloatArrayRegion(array, 0, static_cast<jsize>(values.size()), values.data());
    return array;
}

JNIEXPORT jlong JNICALL Java_qx_host_ClinicNative_nativeTouchClaims(JNIEnv*, jclass) {
    return static_cast<jlong>(host::touchClaims());
}

JNIEXPORT jlong JNICALL Java_qx_host_ClinicNative_nativeLiveObjects(JNIEnv*, jclass) {
    return static_cast<jlong>(host::liveObjects());
}

JNIEXPORT jstring JNICALL Java_qx_host_ClinicNative_nativeFrameHash(JNIEnv* env, jclass) {
    return env->NewStringUTF(host::frameHash().c_str());
}

}  // extern "C"
