// libFuzzer entry point for the layout loader (both formats).
#include "fuzz/FuzzTargets.h"

// Malformed inputs log on every run; the fuzzer does not need to hear it.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::setLogSink([](engine::LogPriority, const std::string&, const std::string&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return clinic_fuzz::fuzzLayout(data, size); }
