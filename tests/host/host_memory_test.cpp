// The host's allocator gives a freed large block's pages back to the system, however many large
// blocks were freed before it (glibc would otherwise move them into its arenas), and the holes
// small blocks leave in a thread's arena when the game purges its caches.
#include <gtest/gtest.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>
#include <vector>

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

long residentKilobytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

TEST(HostMemory, FreedSmallBlocksLeaveTheProcessWhenReturned) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator keeps freed blocks in its own quarantine";
#endif
    // A loader thread's pictures and layouts: 32 MB of small blocks from its own arena, of which
    // one in 64 outlives the scene, so no freed stretch is at the arena's end, where glibc would
    // give it back by itself.
    constexpr std::size_t kBlock = 8 * 1024, kBlocks = 4096;
    std::vector<void*> kept;
    std::thread loader([&] {
        std::vector<void*> blocks;
        for (std::size_t i = 0; i < kBlocks; ++i) {
            blocks.push_back(std::malloc(kBlock));
            std::memset(blocks.back(), 1, kBlock);
        }
        for (std::size_t i = 0; i < kBlocks; ++i) {
            if (i % 64 == 63) kept.push_back(blocks[i]);
            else std::free(blocks[i]);
        }
    });
    loader.join();
    const long before = residentKilobytes();
    host::returnFreedMemory();
    const long after = residentKilobytes();
    // About 31 MB of holes; the allocator may keep a little of each for its own bookkeeping.
    EXPECT_GT(before - after, 24 * 1024) << "resident " << before << " kB before, " << after << " kB after";
    for (void* block : kept) std::free(block);
}

}  // namespace
