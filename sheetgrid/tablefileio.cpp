#include "sheetgrid/tablefileio.h"

#include "sheetgrid/savefiles.h"
#include "sheetgrid/savetarget.h"
#include "sheetgrid/tablefile.h"
#include "sheetgrid/tabletext.h"

#include <QFile>

#include <algorithm>

#include <sys/stat.h>

namespace tablefile {

namespace {

// A file beyond the read limit, whether its size tells or the reading finds out.
[[noreturn]] void failLargerThan(const QString &path, std::int64_t maxBytes)
{
    failAt(QStringLiteral("cannot read"), path,
           QStringLiteral("the file is larger than ") + sheetgrid::intText(maxBytes) + QStringLiteral(" bytes"));
}

} // namespace

QByteArray readWholeFile(const QString &path, std::int64_t maxBytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        failAt(QStringLiteral("cannot open"), path, file.errorString());
    if (file.size() > maxBytes)
        failLargerThan(path, maxBytes);
    // Read in pieces: the size of a device file or pipe is not known beforehand.
    QByteArray bytes;
    bytes.reserve(qsizetype(std::max<qint64>(file.size(), 0)) + 1);
    QByteArray chunk;
    for (;;) {
        chunk = file.read(std::int64_t{1} << 20);
        if (chunk.isEmpty()) {
            if (file.error() != QFileDevice::NoError)
                failAt(QStringLiteral("cannot read"), path, file.errorString());
            break;
        }
        if (bytes.size() + chunk.size() > maxBytes)
            failLargerThan(path, maxBytes);
        bytes.append(chunk);
    }
    return bytes;
}

void writeAtomically(const QString &path, const QByteArray &bytes)
{
    SaveFile file = SaveFile::open(writableTarget(path), path);
    file.write(bytes, path);
    file.complete(path);
}

void writeThroughTemporary(const QString &path, const std::function<QByteArray(const QString &)> &write)
{
    // The writer is handed its file's name in /proc; without /proc (a
    // container or chroot that mounts none) it could not open it.
    struct stat descriptors {};
    if (::stat("/proc/self/fd", &descriptors) != 0)
        failAt(QStringLiteral("cannot write"), path,
               QStringLiteral("saving a workbook in this format needs /proc, which is not mounted here"));
    // The target is opened first, so that one that cannot be written (a
    // named pipe that nobody reads) fails before the file is made.
    SaveFile file = SaveFile::open(writableTarget(path), path);
    // The writer's file lies in a private folder in the system's temporary
    // folder, never on the target's drive: writers that go back to fill in
    // what they wrote (a zip's headers) would fail on drives that take a file
    // only from start to end (an FTP share, a FAT drive through FUSE). What
    // it gives back goes into the save's file from start to end.
    const PrivateFolder scratch(path);
    QByteArray bytes;
    try {
        const Descriptor written = scratch.newFile(path);
        bytes = write(descriptorPath(written.get()));
    } catch (const FileError &failed) {
        // Everything the writer makes lies in the temporary folder: a lack
        // of room there is that folder's, not the target drive's.
        const int error = failed.systemError();
        if (noRoomLeft(error))
            failAt(QStringLiteral("cannot write"), path,
                   QStringLiteral("cannot write in the temporary folder ") + QDir::toNativeSeparators(scratch.base())
                       + QStringLiteral(": ") + systemReason(error),
                   error);
        throw;
    }
    file.write(bytes, path);
    file.complete(path);
}

} // namespace tablefile
