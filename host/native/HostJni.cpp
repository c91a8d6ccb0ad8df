// The library's JNI entry points: the load hook, and the natives of qx.host.ClinicNative through
// which the Java host drives the game (host/java).
#include <jni.h>

#include "bridge/QXJavaBridge.h"
#include "engine/platform/JniHelper.h"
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

JNIEXPORT jboolean JNICALL Java_qx_host_ClinicNative_nativeScreenshot(JNIEnv* env, jclass, jstring path) {
    return host::screenshot(JniHelper::getString(env, path)) ? JNI_TRUE : JNI_FALSE;
}

}  // extern "C"
