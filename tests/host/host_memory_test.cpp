// The host's allocator gives a freed large block's pages back to the system, however many large
// blocks were freed before it (glibc would otherwise move them into its arenas).
#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdlib>
#include <cstring>

#include "host/native/HostMemory.h"

namespace {

// Keeps the compiler from dropping a block nothing reads.
void* volatile s_lastBlock = nullptr;

TEST(HostMemory, LargeBlocksStayMappedAfterBiggerOnesWereFreed) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator maps its blocks its own way";
#endif
    host::keepLargeBlocksMapped();
    // Pixel buffers of shrinking pictures, each freed before the next, as scenes come and go;
    // each smaller than the last one freed, where glibc's own threshold would have moved.
    for (std::size_t bytes : {std::size_t{4} << 20, std::size_t{2} << 20, std::size_t{1} << 20,
                              std::size_t{host::kLargeBlockBytes}}) {
        const std::size_t mappedBefore = mallinfo2().hblkhd;
        void* block = std::malloc(bytes);
        ASSERT_NE(block, nullptr);
        std::memset(block, 1, bytes);
        s_lastBlock = block;
        EXPECT_GE(mallinfo2().hblkhd, mappedBefore + bytes) << bytes << " bytes came from an arena";
        std::free(block);
        EXPECT_LT(mallinfo2().hblkhd, mappedBefore + bytes) << bytes << " bytes stayed after the free";
    }
}

}  // namespace
