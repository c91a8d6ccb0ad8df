/*
 * Sends each message to the installed sink, or to standard error when there is none. The
 * formatting functions build a string first and end in logMessage(), which holds one mutex across
 * the delivery, so lines from different threads do not mix.
 */
#include "engine/base/Log.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace engine {
namespace {

// Created on first use, so logging also works while other static objects are still being
// constructed.
std::mutex& logMutex() {
    static std::mutex m;
    return m;
}
LogSink& currentSink() {
    static LogSink sink;
    return sink;
}

char priorityLetter(LogPriority p) {
    switch (p) {
        case LogPriority::Verbose: return 'V';
        case LogPriority::Debug: return 'D';
        case LogPriority::Info: return 'I';
        case LogPriority::Warn: return 'W';
        case LogPriority::Error: return 'E';
    }
    return '?';
}

}  // namespace

LogSink setLogSink(LogSink sink) {
    std::lock_guard<std::mutex> lock(logMutex());
    LogSink previous = std::move(currentSink());
    currentSink() = std::move(sink);
    return previous;
}

void logMessage(LogPriority priority, const char* tag, const std::string& message) {
    std::lock_guard<std::mutex> lock(logMutex());
    if (currentSink()) {
        // The sink runs with the mutex held, so it must not log or call setLogSink() itself: the
        // mutex is not recursive.
        currentSink()(priority, tag ? tag : "", message);
        return;
    }
    std::fprintf(stderr, "%c/%s: %s\n", priorityLetter(priority), tag ? tag : "", message.c_str());
}

void logFormatV(LogPriority priority, const char* tag, const char* format, va_list args) {
    logMessage(priority, tag, stringFormatV(format, args));
}

void logFormat(LogPriority priority, const char* tag, const char* format, ...) {
    va_list args;
    va_start(args, format);
    logFormatV(priority, tag, format, args);
    va_end(args);
}

std::string stringFormatV(const char* format, va_list args) {
    va_list copy;
    // Measuring uses up an argument list, so it works on a copy and leaves args for the real pass.
    va_copy(copy, args);
    int needed = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    // Covers both an empty result and a formatting error, which give an empty string.
    if (needed <= 0) return {};
    std::string out(static_cast<size_t>(needed), '\0');
    // The extra byte is for the terminating null: "42" needs a string of 2 and a limit of 3.
    std::vsnprintf(out.data(), out.size() + 1, format, args);
    return out;
}

std::string stringFormat(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string out = stringFormatV(format, args);
    va_end(args);
    return out;
}

bool contractBroken(const char* condition, const char* function, const std::string& message) {
    logMessage(LogPriority::Debug, "engine", std::string(function) + ": " + message);
#ifndef NDEBUG
    logMessage(LogPriority::Error, "engine", std::string("broken contract: ") + condition);
    std::abort();
#else
    (void)condition;
#endif
    return false;
}

}  // namespace engine
