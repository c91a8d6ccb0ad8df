// libFuzzer entry point for the key-value store's file reader.
#include "fuzz/FuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return clinic_fuzz::fuzzUserDefault(data, size); }
