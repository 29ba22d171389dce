#include "sheetgrid/freedmemory.h"

#include "fitcore/numtext.h"
#include "sheetgriditem/clevertablewidgetitem.h"

#if defined(KURVIX_JEMALLOC)
#include <jemalloc/jemalloc.h>

#include <atomic>
#include <cstddef>
#include <string>
#include <system_error>
#include <thread>

#include <sys/types.h>
#elif defined(__GLIBC__)
#include <malloc.h>
#endif

#include <QAbstractEventDispatcher>
#include <QByteArray>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include <charconv>
#include <utility>

namespace sheetgrid {

namespace {

// Both are touched on the table's thread only.
std::uint64_t g_destroyedAtGiveBack = 0;

std::function<void()> &installedGiveBack()
{
    static std::function<void()> giveBack;
    return giveBack;
}

#if defined(KURVIX_JEMALLOC)

std::string arenaSetting(std::int64_t arena, const char *setting)
{
    return "arena." + fitcore::numberText(arena) + "." + setting;
}

// jemalloc hands freed pages back by itself over the next seconds, on the
// thread that goes on allocating: a load after a large table faulted in
// again the pages it had just freed, and took twice as long. Freed pages
// stay for reuse instead, as glibc keeps them, until a command that freed
// many cells gives them back at once.
bool keepFreedPages()
{
    ssize_t never = -1;
    // Arenas made from now on, and those already in use (the others refuse).
    mallctl("arenas.dirty_decay_ms", nullptr, nullptr, &never, sizeof never);
    unsigned arenas = 0;
    std::size_t size = sizeof arenas;
    if (mallctl("arenas.narenas", &arenas, &size, nullptr, 0) != 0)
        return false;
    for (unsigned arena = 0; arena < arenas; ++arena)
        mallctl(arenaSetting(arena, "dirty_decay_ms").c_str(), nullptr, nullptr, &never, sizeof never);
    return true;
}

// Before any table exists: set as the library is loaded.
[[maybe_unused]] const bool g_freedPagesKept = keepFreedPages();

#endif

#if defined(KURVIX_JEMALLOC)

// Whether a give-back is running on its thread.
std::atomic<bool> g_purging{false};

// Freed bytes that jemalloc holds: its dirty and muzzy pages in every arena.
std::uint64_t heldFreeBytes()
{
    std::uint64_t epoch = 1;
    std::size_t size = sizeof epoch;
    // Statistics are read as of the last epoch: a new one merges them now.
    if (mallctl("epoch", &epoch, &size, &epoch, sizeof epoch) != 0)
        return 0;
    static const std::string all = "stats.arenas." + fitcore::numberText(std::int64_t{MALLCTL_ARENAS_ALL});
    static const std::string kinds[] = {all + ".pdirty", all + ".pmuzzy"};
    std::uint64_t held = 0;
    for (const std::string &kind : kinds) {
        std::size_t pages = 0;
        size = sizeof pages;
        if (mallctl(kind.c_str(), &pages, &size, nullptr, 0) == 0)
            held += pages;
    }
    std::size_t page = 0;
    size = sizeof page;
    return mallctl("arenas.page", &page, &size, nullptr, 0) == 0 ? held * page : 0;
}

// The bytes this thread has freed so far, as jemalloc counts them; none
// where it keeps no count.
const std::uint64_t *threadFreedBytes()
{
    std::uint64_t *freed = nullptr;
    std::size_t size = sizeof freed;
    return mallctl("thread.deallocatedp", &freed, &size, nullptr, 0) == 0 ? freed : nullptr;
}

#endif

void allocatorGiveBack()
{
#if defined(KURVIX_JEMALLOC)
    // jemalloc hands the pages back without holding what allocation needs,
    // so a thread of its own does it while the window goes on: the system
    // takes about half a second over the 2.6 GB of ten million cells. A
    // plain thread, which holds no descriptor as a Qt thread's event
    // dispatcher does; the last is joined as the program ends. One still
    // running hands back what is free by then: the window never waits for it.
    static const std::string all = arenaSetting(MALLCTL_ARENAS_ALL, "purge");
    const auto purge = [] {
        mallctl(all.c_str(), nullptr, nullptr, nullptr, 0);
        g_purging = false;
    };
    static std::jthread purger;
    if (g_purging.exchange(true))
        return;
    try {
        purger = std::jthread(purge); // the one before has ended
    } catch (const std::system_error &) {
        purge();
    }
#elif defined(__GLIBC__)
    // Holds the heap's lock throughout, so a thread of its own would gain nothing.
    malloc_trim(0);
#endif
}

// Hands the memory back, through the installed give-back where there is one.
void giveBack()
{
    if (const std::function<void()> &installed = installedGiveBack())
        installed();
    else
        allocatorGiveBack();
}

} // namespace

void giveBackFreedMemory()
{
    const std::uint64_t destroyed = CleverTableWidgetItem::destroyedCount();
    if (destroyed - g_destroyedAtGiveBack < kItemsFreedForGiveBack)
        return;
    g_destroyedAtGiveBack = destroyed;
    giveBack();
}

void watchFreedMemory()
{
#if defined(KURVIX_JEMALLOC)
    static bool watching = false;
    QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
    const std::uint64_t *freed = threadFreedBytes();
    if (watching || dispatcher == nullptr || freed == nullptr)
        return;
    watching = true;
    QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, dispatcher,
                     [freed, lookedAt = *freed]() mutable {
                         if (*freed - lookedAt < kFreedForLook)
                             return;
                         lookedAt = *freed;
                         if (!g_purging && heldFreeBytes() >= kHeldForGiveBack)
                             giveBack();
                     });
#endif
}

void setMemoryGiveBack(std::function<void()> giveBack)
{
    installedGiveBack() = std::move(giveBack);
    g_destroyedAtGiveBack = CleverTableWidgetItem::destroyedCount();
}

long residentKilobytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) {
            const QByteArray number = line.mid(6).simplified().split(' ').value(0);
            long kilobytes = -1;
            std::from_chars(number.constBegin(), number.constEnd(), kilobytes);
            return kilobytes;
        }
    }
    return -1;
}

long settledResidentKilobytes()
{
    long kilobytes = residentKilobytes();
    for (int i = 0; i < 100 && kilobytes >= 0; ++i) {
        QEventLoop idle;
        QTimer::singleShot(100, &idle, &QEventLoop::quit);
        idle.exec();
        const long now = residentKilobytes();
        if (now > kilobytes - 1024)
            return now;
        kilobytes = now;
    }
    return kilobytes;
}

} // namespace sheetgrid
