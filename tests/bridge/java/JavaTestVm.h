#pragma once
// The test process's Java VM and the stand-in bridge class (tests/java/qx/utils/QXUtils.java),
// header-only so that tests and benchmarks can share it. Binaries using it link clinic_jvm
// (a USES_JVM file in a test folder does that).
//
//   testing_support::startJavaTestVm();            // once per process (a test environment)
//   JavaStandIn::setAnswer(40, "/tmp/x/");
//   QXUtils::getTemporaryFolderPath();             // "/tmp/x/"
//   JavaStandIn::requests()                        // {{"query", 40, 0, ""}}
//
// One VM per process: the first start decides its options. libclinic.so is loaded through the
// stand-in class, so the library's JNI_OnLoad runs and its natives bind by name, as on a device.
#include <jni.h>

#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "engine/platform/JniHelper.h"

namespace testing_support {

// Creates the VM (class path: the compiled stand-ins) and loads the library into it; with
// checkJni, -Xcheck:jni reports misuse of JNI. Aborts the binary when there is no VM.
inline JavaVM* startJavaTestVm(bool checkJni = true) {
    static JavaVM* vm = [checkJni] {
        std::string classPath = std::string("-Djava.class.path=") + CLINIC_JAVA_TEST_CLASSES;
        std::vector<JavaVMOption> options;
        options.push_back({classPath.data(), nullptr});
        if (checkJni) options.push_back({const_cast<char*>("-Xcheck:jni"), nullptr});
        options.push_back({const_cast<char*>("-Xrs"), nullptr});  // leave the test's signals alone
        // No attach listener thread: nothing attaches to a test VM, and its shutdown races at exit.
        options.push_back({const_cast<char*>("-XX:+DisableAttachMechanism"), nullptr});
        JavaVMInitArgs args{};
        args.version = JNI_VERSION_1_8;
        args.nOptions = static_cast<jint>(options.size());
        args.options = options.data();
        args.ignoreUnrecognized = JNI_FALSE;
        JavaVM* created = nullptr;
        JNIEnv* env = nullptr;
        if (JNI_CreateJavaVM(&created, reinterpret_cast<void**>(&env), &args) != JNI_OK) {
            std::fprintf(stderr, "could not create the Java VM\n");
            std::abort();
        }
        engine::JniHelper::setJavaVM(created);
        jclass cls = env->FindClass("qx/utils/QXUtils");
        jmethodID load = cls ? env->GetStaticMethodID(cls, "loadNativeLibrary", "(Ljava/lang/String;)V") : nullptr;
        jstring path = load ? env->NewStringUTF(CLINIC_LIBRARY_PATH) : nullptr;
        if (path) env->CallStaticVoidMethod(cls, load, path);
        if (!path || env->ExceptionCheck()) {
            env->ExceptionDescribe();
            std::fprintf(stderr, "could not load %s through the stand-in class\n", CLINIC_LIBRARY_PATH);
            std::abort();
        }
        env->DeleteLocalRef(path);
        env->DeleteLocalRef(cls);
        return created;
    }();
    return vm;
}

inline JNIEnv* javaTestEnv() { return engine::JniHelper::getEnv(); }

struct StandInRequest {
    std::string form;  // "void", "callback" or "query"
    int code = 0;
    int value = 0;
    std::string payload;
    bool operator==(const StandInRequest&) const = default;
};

inline void PrintTo(const StandInRequest& r, std::ostream* os) {
    *os << "{" << r.form << ", " << r.code << ", " << r.value << ", \"" << r.payload << "\"}";
}

// Controls of the stand-in class, called from the test thread.
class JavaStandIn {
public:
    static void reset() { callVoid("reset", "()V"); }
    // nullptr makes the query answer a null string.
    static void setAnswer(int code, const char* answer) {
        JNIEnv* env = javaTestEnv();
        jstring s = answer ? engine::JniHelper::newString(env, answer) : nullptr;
        callVoid("setAnswer", "(ILjava/lang/String;)V", static_cast<jint>(code), s);
        if (s) env->DeleteLocalRef(s);
    }
    static void setThrowing(int code) { callVoid("setThrowing", "(I)V", static_cast<jint>(code)); }
    static void setRecording(bool on) { callVoid("setRecording", "(Z)V", static_cast<jboolean>(on)); }
    // Requests with this code report back at once, from inside the request.
    static void reportDuring(int code, int result, const std::string& text, int type) {
        JNIEnv* env = javaTestEnv();
        jstring s = engine::JniHelper::newString(env, text);
        callVoid("reportDuring", "(IILjava/lang/String;I)V", static_cast<jint>(code), static_cast<jint>(result), s,
                 static_cast<jint>(type));
        env->DeleteLocalRef(s);
    }
    // A report sent now by the Java side (through the native cppcallback, bound by name).
    static void report(int result, const std::string& text, int type) {
        JNIEnv* env = javaTestEnv();
        jstring s = engine::JniHelper::newString(env, text);
        callVoid("report", "(ILjava/lang/String;I)V", static_cast<jint>(result), s, static_cast<jint>(type));
        env->DeleteLocalRef(s);
    }
    static std::vector<StandInRequest> requests() {
        std::vector<StandInRequest> out;
        int n = callInt("requestCount", "()I");
        for (int i = 0; i < n; ++i) {
            StandInRequest r;
            r.form = callString("requestForm", "(I)Ljava/lang/String;", static_cast<jint>(i));
            r.code = callInt("requestCode", "(I)I", static_cast<jint>(i));
            r.value = callInt("requestValue", "(I)I", static_cast<jint>(i));
            r.payload = callString("requestPayload", "(I)Ljava/lang/String;", static_cast<jint>(i));
            out.push_back(std::move(r));
        }
        return out;
    }

private:
    static engine::JniMethodInfo method(const char* name, const char* signature) {
        engine::JniMethodInfo m;
        if (!engine::JniHelper::getStaticMethodInfo(m, "qx/utils/QXUtils", name, signature)) {
            std::fprintf(stderr, "stand-in method missing: %s%s\n", name, signature);
            std::abort();
        }
        return m;
    }
    template <class... Args>
    static void callVoid(const char* name, const char* signature, Args... args) {
        engine::JniMethodInfo m = method(name, signature);
        m.env->CallStaticVoidMethod(m.classID, m.methodID, args...);
        engine::JniHelper::clearException(m.env, name);
    }
    template <class... Args>
    static int callInt(const char* name, const char* signature, Args... args) {
        engine::JniMethodInfo m = method(name, signature);
        jint v = m.env->CallStaticIntMethod(m.classID, m.methodID, args...);
        engine::JniHelper::clearException(m.env, name);
        return v;
    }
    template <class... Args>
    static std::string callString(const char* name, const char* signature, Args... args) {
        engine::JniMethodInfo m = method(name, signature);
        auto s = static_cast<jstring>(m.env->CallStaticObjectMethod(m.classID, m.methodID, args...));
        engine::JniHelper::clearException(m.env, name);
        std::string out = engine::JniHelper::getString(m.env, s);
        if (s) m.env->DeleteLocalRef(s);
        return out;
    }
};

}  // namespace testing_support
