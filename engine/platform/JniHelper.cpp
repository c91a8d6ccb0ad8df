/*
 * Gives native code the JNI environment of its thread, cached classes, static method lookup and
 * string conversion both ways. The VM pointer has to be stored before anything else works, since
 * getEnv starts from it. A method lookup runs through getEnv, then getClass, then the VM's own
 * search, and a failure at one step ends it with null or false. Calls that may throw are followed
 * by clearException, because most JNI functions must not run with an exception pending.
 */
#include "engine/platform/JniHelper.h"

#include <pthread.h>

#include <atomic>
#include <mutex>
#include <string>
#include <unordered_map>

#include "engine/base/Log.h"
#include "engine/base/Utf8.h"

namespace engine {
namespace {

std::atomic<JavaVM*> s_vm{nullptr};

// Guards s_classes only; it is not held while a class is being looked up.
std::mutex s_classMutex;
std::unordered_map<std::string, jclass> s_classes;  // global references

// Threads attached by the helper carry a key whose destructor detaches them when they exit.
pthread_key_t s_detachKey;
std::once_flag s_detachKeyOnce;

void detachThread(void* vm) { static_cast<JavaVM*>(vm)->DetachCurrentThread(); }

// A thread-specific destructor runs only for a non-null value, so storing the VM both arms the
// detach and passes it its argument. Threads that Java attached never come here and are left
// alone.
void markAttached(JavaVM* vm) {
    std::call_once(s_detachKeyOnce, [] { pthread_key_create(&s_detachKey, detachThread); });
    pthread_setspecific(s_detachKey, vm);
}

// UTF-8 to UTF-16, each byte that does not start a valid sequence becoming U+FFFD.
std::u16string toUtf16Lenient(std::string_view in) {
    std::u16string out;
    out.reserve(in.size());
    for (size_t i = 0; i < in.size();) {
        auto b = [&](size_t k) { return static_cast<unsigned char>(in[k]); };
        unsigned char b0 = b(i);
        // The lead byte gives the length; a stray continuation byte or one from 0xF8 up gives 0
        // and is invalid.
        size_t len = b0 < 0x80 ? 1 : (b0 & 0xE0) == 0xC0 ? 2 : (b0 & 0xF0) == 0xE0 ? 3 : (b0 & 0xF8) == 0xF0 ? 4 : 0;
        char32_t cp = len == 1 ? b0 : len == 2 ? (b0 & 0x1F) : len == 3 ? (b0 & 0x0F) : (b0 & 0x07);
        // A sequence cut off by the end of the input fails here, before its missing bytes are
        // read.
        bool ok = len > 0 && i + len <= in.size();
        for (size_t k = 1; ok && k < len; ++k) {
            ok = (b(i + k) & 0xC0) == 0x80;
            cp = (cp << 6) | (b(i + k) & 0x3F);
        }
        // The smallest code point allowed for each length, which rejects overlong forms: C0 80
        // decodes to 0, below 0x80.
        static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
        if (ok && (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
        if (!ok) {
            out += u'\uFFFD';
            // Only one byte is skipped, so decoding resumes at the very next one; a cut-off E2 82
            // gives two U+FFFD.
            ++i;
            continue;
        }
        if (cp >= 0x10000) {
            // Splits into a surrogate pair: U+1F600 leaves 0xF600, whose upper bits 0x3D give D83D
            // and lower ten bits 0x200 give DE00.
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
        i += len;
    }
    return out;
}

// Plain ASCII without NUL reads the same in modified UTF-8, which lets the VM skip a copy.
bool isPlainAscii(std::string_view s) {
    // Subtracting one in unsigned arithmetic wraps NUL to a huge value, so one comparison rejects
    // both NUL and bytes from 0x80 up.
    for (char c : s)
        if (static_cast<unsigned char>(c) - 1u >= 0x7Fu) return false;
    return true;
}

}  // namespace

void JniHelper::setJavaVM(JavaVM* vm) { s_vm.store(vm); }

JavaVM* JniHelper::getJavaVM() { return s_vm.load(); }

JNIEnv* JniHelper::getEnv() {
    JavaVM* vm = s_vm.load();
    if (!vm) return nullptr;
    JNIEnv* env = nullptr;
    jint rc = vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
    if (rc == JNI_OK) return env;
    // Attaching helps only a detached thread; other codes, such as an unsupported version, are
    // final.
    if (rc != JNI_EDETACHED) {
        ENGINE_LOG("GetEnv failed: %d", static_cast<int>(rc));
        return nullptr;
    }
    if (vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) != JNI_OK) {
        ENGINE_LOG("could not attach the thread to the Java VM");
        return nullptr;
    }
    markAttached(vm);
    return env;
}

jclass JniHelper::getClass(const char* className) {
    if (!className) return nullptr;
    {
        // The lock ends with this block, so other threads are not held up by FindClass, which may
        // run a Java class loader.
        std::lock_guard lock(s_classMutex);
        auto it = s_classes.find(className);
        if (it != s_classes.end()) return it->second;
    }
    JNIEnv* env = getEnv();
    if (!env) return nullptr;
    JniLocalRef<jclass> local(env, env->FindClass(className));
    if (clearException(env, className) || !local) {
        ENGINE_LOG("class not found: %s", className);
        return nullptr;
    }
    // The local reference dies with this call and belongs to this thread; the global one can be
    // shared and kept.
    auto global = static_cast<jclass>(env->NewGlobalRef(local.get()));
    if (!global) return nullptr;
    std::lock_guard lock(s_classMutex);
    auto [it, inserted] = s_classes.emplace(className, global);
    if (!inserted) env->DeleteGlobalRef(global);  // another thread cached it meanwhile
    return it->second;
}

// Classes handed out earlier, including a classID in a JniMethodInfo, must not be used after this.
void JniHelper::releaseCachedClasses() {
    JNIEnv* env = getEnv();
    std::lock_guard lock(s_classMutex);
    if (env)
        for (auto& [name, cls] : s_classes) env->DeleteGlobalRef(cls);
    s_classes.clear();
}

bool JniHelper::getStaticMethodInfo(JniMethodInfo& info, const char* className, const char* methodName,
                                    const char* signature) {
    // Reset first, so a failed lookup leaves null fields rather than those of an earlier one.
    info = JniMethodInfo();
    if (!className || !methodName || !signature) return false;
    JNIEnv* env = getEnv();
    if (!env) return false;
    jclass cls = getClass(className);
    if (!cls) return false;
    jmethodID method = env->GetStaticMethodID(cls, methodName, signature);
    if (clearException(env, methodName) || !method) {
        ENGINE_LOG("static method not found: %s.%s%s", className, methodName, signature);
        return false;
    }
    // The environment belongs to the calling thread, so the filled info must not be passed to
    // another.
    info.env = env;
    info.classID = cls;
    info.methodID = method;
    return true;
}

jstring JniHelper::newString(JNIEnv* env, std::string_view utf8) {
    jstring result;
    if (isPlainAscii(utf8)) {
        std::string z(utf8);  // NewStringUTF wants a terminated text
        result = env->NewStringUTF(z.c_str());
    } else {
        std::u16string utf16 = toUtf16Lenient(utf8);
        // The length is passed along, so embedded NULs are kept and no terminator is needed.
        result = env->NewString(reinterpret_cast<const jchar*>(utf16.data()), static_cast<jsize>(utf16.size()));
    }
    if (clearException(env, "newString")) return nullptr;
    return result;
}

std::string JniHelper::getString(JNIEnv* env, jstring str) {
    if (!env || !str) return std::string();
    jsize length = env->GetStringLength(str);
    const jchar* chars = env->GetStringChars(str, nullptr);
    if (!chars) {
        clearException(env, "getString");
        return std::string();
    }
    std::string out = utf8::fromUtf16(std::u16string_view(reinterpret_cast<const char16_t*>(chars), length));
    // Must follow the conversion, which reads straight from chars.
    env->ReleaseStringChars(str, chars);
    return out;
}

bool JniHelper::clearException(JNIEnv* env, const char* context) {
    if (!env || !env->ExceptionCheck()) return false;
    // The exception is fetched before it is cleared, as afterwards the VM no longer hands it out;
    // it is cleared before toString is called on it.
    JniLocalRef<jthrowable> thrown(env, env->ExceptionOccurred());
    env->ExceptionClear();
    std::string text = "(unknown)";
    if (thrown) {
        JniLocalRef<jclass> cls(env, env->GetObjectClass(thrown.get()));
        jmethodID toString = env->GetMethodID(cls.get(), "toString", "()Ljava/lang/String;");
        if (toString) {
            JniLocalRef<jstring> description(
                env, static_cast<jstring>(env->CallObjectMethod(thrown.get(), toString)));
            // toString may itself throw; that second exception is dropped and the text stays
            // "(unknown)".
            if (env->ExceptionCheck())
                env->ExceptionClear();
            else
                text = getString(env, description.get());
        } else {
            env->ExceptionClear();
        }
    }
    logFormat(LogPriority::Warn, "engine", "JniHelper: %s: Java exception cleared: %s", context ? context : "",
              text.c_str());
    return true;
}

}  // namespace engine
