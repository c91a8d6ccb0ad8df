#pragma once
// How the headless process holds its memory.

namespace host {

// Blocks of kLargeBlockBytes and more get pages of their own, given back when they are freed.
// glibc starts so, but raises that threshold to the size of every mapped block freed; after the
// first scene switch the pictures' pixels and the GL driver's texture storage (megabytes each)
// come from the threads' arenas instead, whose freed space stays resident between the blocks
// still in use. A long session then creeps up scene after scene while the memory in use stays
// flat. A device's allocator maps such blocks on its own; this keeps the host's the same.
constexpr int kLargeBlockBytes = 256 * 1024;
void keepLargeBlocksMapped();

}  // namespace host
