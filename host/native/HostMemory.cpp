#include "host/native/HostMemory.h"

#include <malloc.h>

namespace host {

// Setting the threshold also stops glibc from moving it.
void keepLargeBlocksMapped() { mallopt(M_MMAP_THRESHOLD, kLargeBlockBytes); }

void returnFreedMemory() { malloc_trim(0); }

}  // namespace host
