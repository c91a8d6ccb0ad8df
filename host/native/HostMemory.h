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

// Hands the whole free pages inside every arena back to the system. glibc keeps what a thread
// freed for that thread's next allocations, so the smaller blocks of a scene's pictures, layouts
// and skeletons, freed when the scene goes, stay resident as holes in the arenas, and the holes
// add up visit after visit. A device's allocator returns such pages on its own; the host does it
// when the game purges its caches, which it does on every scene switch.
void returnFreedMemory();

}  // namespace host
