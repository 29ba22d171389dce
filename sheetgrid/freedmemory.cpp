#include "sheetgrid/freedmemory.h"

#include "fitcore/numtext.h"
#include "sheetgriditem/clevertablewidgetitem.h"

#if defined(KURVIX_JEMALLOC)
#include <jemalloc/jemalloc.h>

#include <cstddef>
#include <string>
#include <system_error>
#include <thread>

#include <sys/types.h>
#elif defined(__GLIBC__)
#include <malloc.h>
#endif

#include <QByteArray>
#include <QFile>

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

void allocatorGiveBack()
{
#if defined(KURVIX_JEMALLOC)
    // jemalloc hands the pages back without holding what allocation needs,
    // so a thread of its own does it while the window goes on: the system
    // takes about half a second over the 2.6 GB of ten million cells. A
    // plain thread, which holds no descriptor as a Qt thread's event
    // dispatcher does; the one before is joined first, the last as the
    // program ends.
    static const std::string all = arenaSetting(MALLCTL_ARENAS_ALL, "purge");
    const auto purge = [] { mallctl(all.c_str(), nullptr, nullptr, nullptr, 0); };
    static std::jthread purger;
    try {
        purger = std::jthread(purge);
    } catch (const std::system_error &) {
        purge();
    }
#elif defined(__GLIBC__)
    // Holds the heap's lock throughout, so a thread of its own would gain nothing.
    malloc_trim(0);
#endif
}

} // namespace

void giveBackFreedMemory()
{
    const std::uint64_t destroyed = CleverTableWidgetItem::destroyedCount();
    if (destroyed - g_destroyedAtGiveBack < kItemsFreedForGiveBack)
        return;
    g_destroyedAtGiveBack = destroyed;
    if (const std::function<void()> &giveBack = installedGiveBack())
        giveBack();
    else
        allocatorGiveBack();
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

} // namespace sheetgrid
