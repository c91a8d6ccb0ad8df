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

}  // namespace engine

// The engine's own diagnostics: tag "engine", debug priority, "function: message".
#define ENGINE_LOG(...) \
    ::engine::logMessage(::engine::LogPriority::Debug, "engine", \
                         std::string(__func__) + ": " + ::engine::stringFormat(__VA_ARGS__))
