// libFuzzer entry point for the XML table reader.
#include "fuzz/FuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return clinic_fuzz::fuzzXmlTable(data, size); }
