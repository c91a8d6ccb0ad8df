#pragma once
// Captures everything logged while it lives.
#include <mutex>
#include <string>
#include <vector>

#include "engine/base/Log.h"

namespace testing_support {

class LogCapture {
public:
    struct Line {
        engine::LogPriority priority;
        std::string tag;
        std::string message;
    };
    LogCapture();
    ~LogCapture();
    std::vector<Line> lines() const;
    // True when some captured message contains the text.
    bool contains(const std::string& text) const;
    size_t count(const std::string& text) const;
    void clear();

private:
    mutable std::mutex _mutex;
    std::vector<Line> _lines;
    engine::LogSink _previous;
};

}  // namespace testing_support
