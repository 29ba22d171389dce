#include "workers.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace fitcore::workers {

namespace {

constexpr unsigned kMostThreads = 8;

std::atomic<unsigned> limitSetting{0};

unsigned defaultLimit()
{
    const unsigned processors = std::thread::hardware_concurrency();
    return std::clamp(processors, 1u, kMostThreads);
}

// Threads beyond the caller that may help without a limit set: as many as the
// load average leaves processors idle. On a busy machine a helper waits for a
// processor, and the caller waits for the helper, so the work goes slower
// spread than alone. The load is read at most ten times a second.
unsigned idleHelpers()
{
    using Clock = std::chrono::steady_clock;
    static std::atomic<Clock::rep> readAt{0};
    static std::atomic<unsigned> helpers{0};
    const Clock::rep now = Clock::now().time_since_epoch().count();
    const Clock::rep every = std::chrono::duration_cast<Clock::duration>(std::chrono::milliseconds(100)).count();
    Clock::rep last = readAt.load();
    if (last == 0 || now - last >= every) {
        if (readAt.compare_exchange_strong(last, now)) {
            const double most = defaultLimit() - 1;
            const double processors = std::thread::hardware_concurrency();
            double load = 0.0;
            helpers.store(getloadavg(&load, 1) == 1
                              ? static_cast<unsigned>(std::clamp(std::floor(processors - load), 0.0, most))
                              : static_cast<unsigned>(most));
        }
    }
    return helpers.load();
}

// The threads are started at the first call that can use them and kept for
// the life of the process; between calls they sleep.
class Pool
{
public:
    ~Pool()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        for (std::thread &t : m_threads)
            t.join();
    }

    // False when another call is running (the caller then works alone).
    bool run(std::size_t count, const std::function<void(std::size_t)> &piece, unsigned helpers)
    {
        bool idle = false;
        if (!m_running.compare_exchange_strong(idle, true))
            return false;
        const struct Release
        {
            std::atomic<bool> &flag;
            ~Release() { flag.store(false); }
        } release{m_running};
        {
            const std::lock_guard lock(m_mutex);
            try {
                while (m_threads.size() < helpers)
                    m_threads.emplace_back([this, index = m_threads.size()] { work(index); });
            } catch (const std::system_error &) {
                // No more threads to be had: go on with those there are.
            }
            m_piece = &piece;
            m_count = count;
            m_next.store(0);
            m_error = nullptr;
            m_helpers = std::min<std::size_t>(helpers, m_threads.size());
            m_open = true;
            ++m_generation;
        }
        m_wake.notify_all();
        drain(piece, count);
        std::unique_lock lock(m_mutex);
        m_open = false;
        m_done.wait(lock, [this] { return m_busy == 0; });
        m_piece = nullptr;
        if (m_error)
            std::rethrow_exception(std::exchange(m_error, nullptr));
        return true;
    }

private:
    void drain(const std::function<void(std::size_t)> &piece, std::size_t count)
    {
        for (std::size_t i = m_next.fetch_add(1); i < count; i = m_next.fetch_add(1)) {
            try {
                piece(i);
            } catch (...) {
                const std::lock_guard lock(m_mutex);
                if (!m_error)
                    m_error = std::current_exception();
            }
        }
    }

    void work(std::size_t index)
    {
        std::uint64_t seen = 0;
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [&] { return m_stop || m_generation != seen; });
            if (m_stop)
                return;
            seen = m_generation;
            // A call that already ended, or one that wants fewer helpers.
            if (!m_open || index >= m_helpers)
                continue;
            const auto *piece = m_piece;
            const std::size_t count = m_count;
            ++m_busy;
            lock.unlock();
            drain(*piece, count);
            lock.lock();
            if (--m_busy == 0)
                m_done.notify_all();
        }
    }

    std::atomic<bool> m_running{false}; // one call at a time, also when a piece calls again
    std::mutex m_mutex;    // everything below
    std::condition_variable m_wake, m_done;
    std::vector<std::thread> m_threads;
    const std::function<void(std::size_t)> *m_piece = nullptr;
    std::size_t m_count = 0;
    std::atomic<std::size_t> m_next{0};
    std::exception_ptr m_error;
    std::size_t m_helpers = 0;
    std::size_t m_busy = 0;
    std::uint64_t m_generation = 0;
    bool m_open = false;
    bool m_stop = false;
};

Pool &pool()
{
    static Pool instance;
    return instance;
}

} // namespace

unsigned threadLimit()
{
    const unsigned setting = limitSetting.load();
    return setting ? setting : defaultLimit();
}

void setThreadLimit(unsigned threads)
{
    limitSetting.store(threads);
}

void forEach(std::size_t count, const std::function<void(std::size_t)> &piece)
{
    if (count <= 1) {
        if (count == 1)
            piece(0);
        return;
    }
    const unsigned setting = limitSetting.load();
    const unsigned wanted = setting ? setting - 1 : idleHelpers();
    const std::size_t helpers = std::min<std::size_t>(wanted, count - 1);
    if (helpers > 0 && pool().run(count, piece, static_cast<unsigned>(helpers)))
        return;
    for (std::size_t i = 0; i < count; ++i)
        piece(i);
}

} // namespace fitcore::workers
