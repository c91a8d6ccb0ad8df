// Runtime options of the AddressSanitizer build, compiled into each binary that runs under it
// (the test binaries and the fuzz targets), so a test run straight from the shell or a debugger
// behaves as it does under ctest. ASAN_OPTIONS in the environment still overrides them.
//
// intercept_tls_get_addr=0: the runtime's __tls_get_addr hook guesses the bounds of a dynamic TLS
// block from a header it assumes sits just before any block that starts 16 bytes into a page. The
// glibc here takes these blocks from malloc with no such header, so when one merely lands at that
// offset the hook records garbage bounds, which the exit-time leak check then scans and crashes on
// ("Tracer caught signal 11"). Where the blocks land depends on the heap layout, down to the length
// of the checkout's path, so a test can crash on every run in one checkout and never in another.
// Without the hook the blocks are still scanned: they are heap blocks, reachable from the thread's
// static TLS.
//
// A binary that starts a JVM in its process adds the JVM's options (CLINIC_ASAN_JVM_OPTIONS).
#ifdef CLINIC_ASAN_JVM_OPTIONS
extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0:" CLINIC_ASAN_JVM_OPTIONS; }
#else
extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }
#endif
