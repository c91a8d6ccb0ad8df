#pragma once
// The bridge's diagnostics: Android log, debug priority, tag "QXUtils", "function: message".
#include <string>

#include "engine/base/Log.h"

inline void qxBridgeLog(const char* function, const std::string& message) {
    engine::logFormat(engine::LogPriority::Debug, "QXUtils", "%s: %s", function, message.c_str());
}
