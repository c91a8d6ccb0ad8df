// libFuzzer's start-up hook, linked into every fuzz target.
#include <string>

#include "engine/base/Log.h"

// Malformed inputs log on every run; the fuzzer does not need to hear it.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::setLogSink([](engine::LogPriority, const std::string&, const std::string&) {});
    return 0;
}
