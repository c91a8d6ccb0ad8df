#pragma once
// The engine's access to the Java VM that loaded the library.
//
// - The VM is captured when the library loads (JNI_OnLoad) or given by setJavaVM (tests that
//   create their own VM).
// - getEnv() gives the calling thread's environment, attaching a native thread on first use;
//   threads attached here are detached when they exit.
// - Classes are cached as global references. FindClass on a thread attached from native code only
//   sees the system class loader, so classes the game needs are cached early, from a thread Java
//   called into (library load, start hook).
// - Strings go through UTF-16 (NewString / GetStringChars), so text outside the BMP and embedded
//   NUL characters survive the trip in both directions; modified UTF-8 is never produced.
// - Every helper frees the local references it creates, and clears (and logs) any Java exception
//   left pending, so callers never run JNI with an exception in flight.
//
// Thread-safe: the class cache takes a lock; everything else is per-thread JNI.
#include <jni.h>

#include <string>
#include <string_view>
#include <utility>

namespace engine {

// A static method found for one call. classID is owned by the helper's cache: do not delete it.
struct JniMethodInfo {
    JNIEnv* env = nullptr;
    jclass classID = nullptr;
    jmethodID methodID = nullptr;
};

// Deletes a local reference when it goes out of scope.
template <class T>
class JniLocalRef {
public:
    JniLocalRef(JNIEnv* env, T ref) : _env(env), _ref(ref) {}
    JniLocalRef(const JniLocalRef&) = delete;
    JniLocalRef& operator=(const JniLocalRef&) = delete;
    JniLocalRef(JniLocalRef&& o) noexcept : _env(o._env), _ref(std::exchange(o._ref, nullptr)) {}
    ~JniLocalRef() {
        if (_ref) _env->DeleteLocalRef(_ref);
    }
    T get() const { return _ref; }
    explicit operator bool() const { return _ref != nullptr; }

private:
    JNIEnv* _env;
    T _ref;
};

class JniHelper {
public:
    static void setJavaVM(JavaVM* vm);
    static JavaVM* getJavaVM();

    // The calling thread's environment; a native thread is attached on first use (and detached
    // when it exits). Null when there is no VM or attaching failed.
    static JNIEnv* getEnv();

    // A class by its JNI name ("qx/utils/QXUtils"), cached as a global reference for the run.
    // Null when the class cannot be found (the error is logged and cleared).
    static jclass getClass(const char* className);
    // Drops every cached class (library unload, tests).
    static void releaseCachedClasses();

    // Finds a static method for one call. False (logged, exception cleared) when the VM, the class
    // or the method is missing.
    static bool getStaticMethodInfo(JniMethodInfo& info, const char* className, const char* methodName,
                                    const char* signature);

    // A new local Java string from UTF-8 (invalid bytes become U+FFFD); the caller deletes it.
    // Null only when the VM is out of memory (the error is cleared).
    static jstring newString(JNIEnv* env, std::string_view utf8);
    // The UTF-8 text of a Java string; "" for null. Unpaired surrogates become U+FFFD.
    static std::string getString(JNIEnv* env, jstring str);

    // When an exception is pending: logs it with the context, clears it and returns true.
    static bool clearException(JNIEnv* env, const char* context);
};

}  // namespace engine
