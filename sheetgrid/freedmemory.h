#pragma once
// Memory that a command frees goes back to the system. An allocator keeps
// what is freed for later use (glibc's kept 2.6 GB for the 16 rows loaded
// after a table of ten million cells), and jemalloc, the programs' own, is
// told to keep it too rather than hand pages back bit by bit while the
// program works on: a command that frees a large table and fills a new one
// reuses those pages instead of faulting fresh ones in. What the allocator
// then holds free is handed back as the command ends: where it destroyed
// many cell items (by jemalloc on a thread of its own, by glibc's
// malloc_trim at once), and with jemalloc also wherever the allocator holds
// many freed bytes once the program waits for the user again, whatever freed
// them (a save's buffers, a pasted text, a file refused after it was read).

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

// From now on, each time the thread's event loop waits for the next event,
// the allocator's free memory goes back to the system where it holds at
// least kHeldForGiveBack bytes freed (jemalloc only; glibc hands large freed
// blocks back at once). Looked into only where the thread freed at least
// kFreedForLook bytes since it last looked, which costs one read: so a loop
// that waits after every key or repaint pays nothing for it. Once for each
// process; on the thread of the program's windows.
void watchFreedMemory();

// Bytes freed on the windows' thread since the last look that make the next
// look worth its cost (the allocator merges its statistics).
inline constexpr std::uint64_t kFreedForLook = 16 * 1024 * 1024;

// Freed bytes the allocator holds that are worth handing back.
inline constexpr std::uint64_t kHeldForGiveBack = 32 * 1024 * 1024;

// What hands the memory back: the allocator's own call, or `giveBack` where
// one is installed (tests count the calls); an empty one restores the
// default. The items freed are counted from here on.
void setMemoryGiveBack(std::function<void()> giveBack);

// The process's resident memory as the system counts it (VmRSS), in kB; -1
// where it cannot be read.
long residentKilobytes();

// The same once it has stopped falling, what was freed gone back to the
// system: read every 100 ms, the thread waiting in an event loop meanwhile,
// as the program does between commands (at most 10 s).
long settledResidentKilobytes();

} // namespace sheetgrid
