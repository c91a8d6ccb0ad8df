#pragma once
// Diagnostics at a priority with a tag, as the Android log takes them. Thread-safe.
// Tests replace the sink to capture what was logged.
#include <cstdarg>
#include <functional>
#include <string>

namespace engine {

enum class LogPriority { Verbose = 2, Debug = 3, Info = 4, Warn = 5, Error = 6 };

using LogSink = std::function<void(LogPriority, const std::string& tag, const std::string& message)>;

// Replaces the sink (an empty one restores the default, standard error); returns the previous one.
LogSink setLogSink(LogSink sink);

void logMessage(LogPriority priority, const char* tag, const std::string& message);
void logFormat(LogPriority priority, const char* tag, const char* format, ...) __attribute__((format(printf, 3, 4)));
void logFormatV(LogPriority priority, const char* tag, const char* format, va_list args);

// printf into a std::string, bounded by nothing but memory.
std::string stringFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string stringFormatV(const char* format, va_list args);

// Reports a broken contract for ENGINE_ASSERT: logs it as ENGINE_LOG does, then stops a debug
// build. Returns false.
bool contractBroken(const char* condition, const char* function, const std::string& message);

}  // namespace engine

// The engine's own diagnostics: tag "engine", debug priority, "function: message".
#define ENGINE_LOG(...) \
    ::engine::logMessage(::engine::LogPriority::Debug, "engine", \
                         std::string(__func__) + ": " + ::engine::stringFormat(__VA_ARGS__))

// A contract the caller broke (a programming error such as a child that already has a parent or a
// null scene; bad data is a plain log line). Its value is the condition's, so the caller refuses
// with it: if (!ENGINE_ASSERT(scene, "refused: null scene")) return;. A debug build stops at a
// broken one; a release build logs it ("function: message", tag "engine") and goes on.
#define ENGINE_ASSERT(condition, ...) \
    (static_cast<bool>(condition) || ::engine::contractBroken(#condition, __func__, ::engine::stringFormat(__VA_ARGS__)))
