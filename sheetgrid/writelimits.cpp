// The system's limits on writing files (see writelimits.h).

#include "sheetgrid/writelimits.h"

#include <QFile>

#include <cerrno>
#include <csignal>

#include <sys/resource.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace tablefile {

void ignoreWriteFailureSignals()
{
    std::signal(SIGXFSZ, SIG_IGN);
    std::signal(SIGPIPE, SIG_IGN);
}

std::optional<int> limitBelow(const QString &folder, std::int64_t fileBytes, std::int64_t folderBytes)
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY
        && limit.rlim_cur < rlim_t(fileBytes))
        return EFBIG;
    struct statvfs filesystem {};
    if (::statvfs(QFile::encodeName(folder).constData(), &filesystem) == 0) {
        // Root may also fill the blocks kept back for it.
        const fsblkcnt_t blocks = ::geteuid() == 0 ? filesystem.f_bfree : filesystem.f_bavail;
        if (std::int64_t(blocks) * std::int64_t(filesystem.f_frsize) < folderBytes)
            return ENOSPC;
    }
    return std::nullopt;
}

} // namespace tablefile
