// libFuzzer entry point for the layout loader (both formats).
#include "fuzz/FuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return clinic_fuzz::fuzzLayout(data, size); }
