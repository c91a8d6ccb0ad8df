// libFuzzer entry point for the bitmap-font description reader.
#include "fuzz/FuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return clinic_fuzz::fuzzBitmapFont(data, size); }
