// The engine's JNI helper against a real VM: strings, missing classes and methods, local
// references, and threads attached from native code.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "JavaTestVm.h"
#include "bridge/ui/QXUtils.h"
#include "engine/platform/JniHelper.h"
#include "support/LogCapture.h"

using engine::JniHelper;
using engine::JniLocalRef;
using engine::JniMethodInfo;
using testing_support::JavaStandIn;
using testing_support::javaTestEnv;

namespace {

int javaLength(JNIEnv* env, jstring s) {
    JniMethodInfo m;
    EXPECT_TRUE(JniHelper::getStaticMethodInfo(m, "qx/utils/QXUtils", "lengthOf", "(Ljava/lang/String;)I"));
    int length = m.env->CallStaticIntMethod(m.classID, m.methodID, s);
    EXPECT_FALSE(JniHelper::clearException(env, "lengthOf"));
    return length;
}

jstring javaStringOfUnits(JNIEnv* env, std::initializer_list<int> units) {
    JniLocalRef<jintArray> array(env, env->NewIntArray(static_cast<jsize>(units.size())));
    env->SetIntArrayRegion(array.get(), 0, static_cast<jsize>(units.size()), std::data(units));
    EXPECT_FALSE(JniHelper::clearException(env, "SetIntArrayRegion"));
    JniMethodInfo m;
    EXPECT_TRUE(JniHelper::getStaticMethodInfo(m, "qx/utils/QXUtils", "fromCodeUnits", "([I)Ljava/lang/String;"));
    auto s = static_cast<jstring>(env->CallStaticObjectMethod(m.classID, m.methodID, array.get()));
    EXPECT_FALSE(JniHelper::clearException(env, "fromCodeUnits"));
    return s;
}

// Runs fn with the process's standard output and error going to a file; returns what was written.
std::string captureOutput(const std::function<void()>& fn) {
    std::fflush(stdout);
    std::fflush(stderr);
    char path[] = "/tmp/jni_output_XXXXXX";
    int fd = mkstemp(path);
    int savedOut = dup(1), savedErr = dup(2);
    dup2(fd, 1);
    dup2(fd, 2);
    fn();
    std::fflush(stdout);
    std::fflush(stderr);
    dup2(savedOut, 1);
    dup2(savedErr, 2);
    close(savedOut);
    close(savedErr);
    close(fd);
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    unlink(path);
    return text.str();
}

TEST(JniHelper, StringsCrossAsUtf16BothWays) {
    JNIEnv* env = javaTestEnv();
    struct Case {
        std::string utf8;
        int javaLength;      // UTF-16 code units on the Java side
        std::string back;    // what reading the Java string gives
    } cases[] = {
        {"", 0, ""},
        {"plain", 5, "plain"},
        {"caf\xC3\xA9", 4, "caf\xC3\xA9"},
        {"\xE7\x86\x8A\xE7\x8C\xAB", 2, "\xE7\x86\x8A\xE7\x8C\xAB"},     // two CJK characters
        {"\xF0\x9F\x90\xBC!", 3, "\xF0\x9F\x90\xBC!"},                    // outside the BMP: a surrogate pair
        {std::string("a\0b", 3), 3, std::string("a\0b", 3)},             // an embedded NUL
        {"x\xFFy", 3, "x\xEF\xBF\xBDy"},                                  // an invalid byte
        {"a\xC3", 2, "a\xEF\xBF\xBD"},                                    // a truncated sequence
        {"\xED\xA0\x80", 3, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},      // an encoded surrogate
    };
    for (const Case& c : cases) {
        JniLocalRef<jstring> s(env, JniHelper::newString(env, c.utf8));
        ASSERT_TRUE(s) << c.utf8;
        EXPECT_EQ(javaLength(env, s.get()), c.javaLength) << c.utf8;
        EXPECT_EQ(JniHelper::getString(env, s.get()), c.back) << c.utf8;
    }
    JniLocalRef<jstring> unpaired(env, javaStringOfUnits(env, {'A', 0xD83D, 'B'}));
    EXPECT_EQ(JniHelper::getString(env, unpaired.get()), "A\xEF\xBF\xBD" "B");
    EXPECT_EQ(JniHelper::getString(env, nullptr), "");
}

TEST(JniHelper, MissingClassesAndMethodsFailWithoutAPendingException) {
    JNIEnv* env = javaTestEnv();
    testing_support::LogCapture log;
    JniMethodInfo m;
    EXPECT_FALSE(JniHelper::getStaticMethodInfo(m, "qx/utils/QXUtils", "noSuchMethod", "()V"));
    EXPECT_FALSE(env->ExceptionCheck());
    EXPECT_FALSE(JniHelper::getStaticMethodInfo(m, "qx/utils/QXUtils", "report", "()V")) << "wrong signature";
    EXPECT_FALSE(env->ExceptionCheck());
    EXPECT_FALSE(JniHelper::getStaticMethodInfo(m, "qx/utils/NoSuchClass", "report", "()V"));
    EXPECT_FALSE(env->ExceptionCheck());
    EXPECT_EQ(m.env, nullptr);
    EXPECT_TRUE(log.contains("NoSuchMethodError"));
    EXPECT_TRUE(log.contains("NoClassDefFoundError"));
    EXPECT_TRUE(log.contains("class not found: qx/utils/NoSuchClass"));
}

// -Xcheck:jni warns as soon as a native frame holds more local references than it planned for;
// inside a frame of 16, a single reference kept per call would show within a few calls.
TEST(JniHelper, LocalReferencesStayFlatOverTenThousandCalls) {
    JNIEnv* env = javaTestEnv();
    const char* kWarning = "JNI local refs";

    std::string leaky = captureOutput([&] {
        ASSERT_EQ(env->PushLocalFrame(16), 0);
        for (int i = 0; i < 64; ++i) env->NewStringUTF("kept");
        env->PopLocalFrame(nullptr);
    });
    ASSERT_NE(leaky.find(kWarning), std::string::npos) << "the check must see a leak: " << leaky;

    JavaStandIn::reset();
    JavaStandIn::setRecording(false);
    JavaStandIn::setAnswer(33, "device type \xE7\x86\x8A");
    std::string flat = captureOutput([&] {
        ASSERT_EQ(env->PushLocalFrame(16), 0);
        for (int i = 0; i < 10000; ++i) {
            QXUtils::callaction_void(43, "gameTime,p001,\xE7\x86\x8A");
            QXUtils::callaction_void_callback(3, i, "title|text", nullptr);
            if (QXUtils::callaction_retstr(33, "") != "device type \xE7\x86\x8A") std::abort();
        }
        env->PopLocalFrame(nullptr);
    });
    EXPECT_EQ(flat.find(kWarning), std::string::npos) << flat.substr(0, 2000);
    JavaStandIn::reset();
}

int javaActiveThreads(JNIEnv* env) {
    JniLocalRef<jclass> thread(env, env->FindClass("java/lang/Thread"));
    jmethodID count = env->GetStaticMethodID(thread.get(), "activeCount", "()I");
    int n = env->CallStaticIntMethod(thread.get(), count);
    EXPECT_FALSE(JniHelper::clearException(env, "activeCount"));
    return n;
}

TEST(JniHelperThread, NativeThreadsAreAttachedOnUseAndDetachedWhenTheyExit) {
    JNIEnv* env = javaTestEnv();
    JavaStandIn::reset();
    JavaStandIn::setAnswer(40, "/tmp/clinic/");
    int before = javaActiveThreads(env);
    int during = 0;
    std::string answer;
    std::thread worker([&] {
        JNIEnv* workerEnv = JniHelper::getEnv();
        ASSERT_NE(workerEnv, nullptr);
        EXPECT_NE(workerEnv, env);
        EXPECT_EQ(JniHelper::getEnv(), workerEnv) << "one attachment per thread";
        // The bridge class was cached on the main thread; this thread's own FindClass could not
        // see the test class path's loader in a real app.
        answer = QXUtils::callaction_retstr(40, "");
        during = javaActiveThreads(workerEnv);
    });
    worker.join();
    EXPECT_EQ(answer, "/tmp/clinic/");
    EXPECT_EQ(during, before + 1);
    EXPECT_EQ(javaActiveThreads(env), before) << "detached at exit";
}

}  // namespace
