// libFuzzer entry point for the tile-map (TMX) reader.
#include "fuzz/FuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return clinic_fuzz::fuzzTmx(data, size); }
