#pragma once
// Memory that a command frees goes back to the system. An allocator keeps
// what is freed for later use (glibc's kept 2.6 GB for the 16 rows loaded
// after a table of ten million cells), and jemalloc, the programs' own, is
// told to keep it too rather than hand pages back bit by bit while the
// program works on. Where a command destroyed many cell items, what the
// allocator holds free is handed back as the command ends: by jemalloc on a
// thread of its own, by glibc's malloc_trim at once.

#include <cstdint>
#include <functional>

namespace sheetgrid {

// Cell items destroyed since the last give-back that make the next one worth
// its cost (the allocator walks what it holds free): some 15 MB.
inline constexpr std::uint64_t kItemsFreedForGiveBack = 100'000;

// Gives the allocator's free memory back where at least
// kItemsFreedForGiveBack cell items were destroyed since it last did; called
// where a command or a step of the self-growing grid ends.
void giveBackFreedMemory();

// What hands the memory back: the allocator's own call, or `giveBack` where
// one is installed (tests count the calls); an empty one restores the
// default. The items freed are counted from here on.
void setMemoryGiveBack(std::function<void()> giveBack);

// The process's resident memory as the system counts it (VmRSS), in kB; -1
// where it cannot be read.
long residentKilobytes();

} // namespace sheetgrid
