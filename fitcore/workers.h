#pragma once
// A few threads that share element-wise work over long sequences with the
// calling thread. Work comes as numbered pieces; each piece is done exactly
// once, by whichever thread takes it, and no piece depends on another, so
// results are the same for any number of threads. Internal to the engine.

#include <cstddef>
#include <functional>

namespace fitcore::workers {

// Calls piece(i) once for every i in [0, count), spread over the worker
// threads and the calling thread, and returns when every call has returned.
// Without a limit set, only as many workers help as the system's load
// average leaves processors idle.
// The first exception that a piece throws is rethrown here once no piece is
// running any more. While another thread's pieces are running, or where only
// one thread may be used, the calling thread does every piece itself.
void forEach(std::size_t count, const std::function<void(std::size_t)> &piece);

// The most threads that forEach uses, the calling thread included: the
// processor count, at most 8, unless limited.
unsigned threadLimit();
// Makes forEach use `threads` threads whatever the load (1: the calling thread
// alone); 0 goes back to the default.
void setThreadLimit(unsigned threads);

} // namespace fitcore::workers
