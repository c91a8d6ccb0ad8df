/*
 * Swaps the engine's log sink for one that stores each line under a mutex, and restores the former
 * sink at the end; meanwhile the former sink receives nothing from this one.
 */
#include "support/LogCapture.h"

namespace testing_support {

LogCapture::LogCapture() {
    _previous = engine::setLogSink([this](engine::LogPriority p, const std::string& tag, const std::string& msg) {
        std::lock_guard lock(_mutex);
        _lines.push_back({p, tag, msg});
    });
}

LogCapture::~LogCapture() { engine::setLogSink(std::move(_previous)); }

std::vector<LogCapture::Line> LogCapture::lines() const {
    std::lock_guard lock(_mutex);
    return _lines;
}

bool LogCapture::contains(const std::string& text) const { return count(text) > 0; }

// Counts lines, not occurrences: a line with the text in both tag and message counts once.
size_t LogCapture::count(const std::string& text) const {
    std::lock_guard lock(_mutex);
    size_t n = 0;
    for (const auto& l : _lines)
        if (l.message.find(text) != std::string::npos || l.tag.find(text) != std::string::npos) ++n;
    return n;
}

void LogCapture::clear() {
    std::lock_guard lock(_mutex);
    _lines.clear();
}

}  // namespace testing_support
