// The files a save writes (see savefiles.h).

#include "sheetgrid/savefiles.h"

#include "sheetgrid/tablefile.h"
#include "sheetgrid/tabletext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tablefile {

namespace {

QByteArray nativePath(const QString &path)
{
    return QFile::encodeName(path);
}

// Readable and writable by the owner alone: a file a save makes has this mode
// until it is complete.
constexpr mode_t kPrivateMode = S_IRUSR | S_IWUSR;

// The mode a new file gets: 0666 less the process's file mode mask. The mask
// is read from /proc where it is shown there; setting it to learn it would
// change it for other threads for that moment.
mode_t newFileMode()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        const QByteArray text = status.readAll();
        const QByteArray key("\nUmask:");
        const qsizetype at = text.indexOf(key);
        if (at >= 0) {
            const char *begin = text.constData() + at + key.size();
            const char *end = text.constData() + text.size();
            while (begin != end && (*begin == '\t' || *begin == ' '))
                ++begin;
            unsigned mask = 0;
            if (std::from_chars(begin, end, mask, 8).ec == std::errc())
                return mode_t(0666 & ~mask);
        }
    }
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// The target's mode, owner and group go to the staging file. Neither an owner
// nor a group the user may not give (EPERM), nor a mode the filesystem does
// not keep, fails the save: the file then has what a new file of the user has.
void takeAttributes(int descriptor, const QString &target)
{
    struct stat old {};
    if (::stat(nativePath(target).constData(), &old) != 0) {
        (void)::fchmod(descriptor, newFileMode());
        return;
    }
    // Changing the owner or group may clear the set-id bits, so the mode comes after.
    if (::fchown(descriptor, old.st_uid, old.st_gid) != 0)
        (void)::fchown(descriptor, uid_t(-1), old.st_gid);
    (void)::fchmod(descriptor, old.st_mode & 07777);
}

} // namespace

PrivateFolder::PrivateFolder(const QString &stem)
{
    // Qt names no folder for a TMPDIR that is not there; the system's default
    // then serves, as it does for the .xlsx library.
    const QString named = QDir::tempPath();
    const QString base = named.isEmpty() ? QStringLiteral("/tmp") : named;
    const QString name = (stem.startsWith(QLatin1Char('.')) ? stem : QStringLiteral(".") + stem)
                         + QStringLiteral(".XXXXXX");
    QByteArray pattern = nativePath(QDir(base).filePath(name));
    if (::mkdtemp(pattern.data()) == nullptr) // made 0700
        failAt(QStringLiteral("cannot create a folder in"), base, systemReason(errno));
    m_path = QFile::decodeName(pattern);
}

PrivateFolder::~PrivateFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all(std::filesystem::path(nativePath(m_path).toStdString()), ignored);
}

SaveFile::SaveFile(QString path, QString target, int descriptor, bool staging, bool created)
    : m_path(std::move(path)), m_target(std::move(target)), m_descriptor(descriptor), m_staging(staging),
      m_created(created)
{
}

SaveFile::SaveFile(SaveFile &&other) noexcept
    : m_path(std::move(other.m_path)), m_target(std::move(other.m_target)), m_descriptor(other.m_descriptor),
      m_staging(other.m_staging), m_created(other.m_created), m_placed(other.m_placed)
{
    other.m_descriptor = -1;
    other.m_staging = false;
}

SaveFile::~SaveFile()
{
    if (m_descriptor >= 0)
        ::close(m_descriptor);
    if (m_staging && !m_placed)
        ::unlink(nativePath(m_path).constData());
}

std::optional<SaveFile> SaveFile::staged(const QString &folder, const QString &target, const QString &shownPath)
{
    const QDir dir(folder);
    int lastError = EEXIST;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString candidate =
            dir.filePath(QStringLiteral(".") + QFileInfo(target).fileName() + QStringLiteral(".")
                         + sheetgrid::intText(QRandomGenerator::global()->bounded(1 << 30)) + QStringLiteral(".part"));
        const int descriptor =
            ::open(nativePath(candidate).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kPrivateMode);
        if (descriptor >= 0)
            return SaveFile(candidate, target, descriptor, true, false);
        lastError = errno;
        if (lastError != EEXIST)
            break; // only a name already taken is worth another try
    }
    if (lastError == EACCES)
        return std::nullopt;
    failAt(QStringLiteral("cannot write"), shownPath, systemReason(lastError));
}

SaveFile SaveFile::inPlace(const QString &target, const QString &shownPath)
{
    const QByteArray name = nativePath(target);
    int descriptor = ::open(name.constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    bool created = false;
    if (descriptor < 0 && errno == ENOENT) {
        descriptor = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kPrivateMode);
        created = true;
    }
    if (descriptor < 0)
        failAt(QStringLiteral("cannot write"), shownPath, systemReason(errno));
    return SaveFile(target, target, descriptor, false, created);
}

void SaveFile::write(const char *data, qint64 size, const QString &shownPath)
{
    while (size > 0) {
        const ssize_t written = ::write(m_descriptor, data, std::size_t(size));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) // a write past a full disk or the file size limit names the reason
            failAt(QStringLiteral("cannot write"), shownPath, systemReason(written < 0 ? errno : EIO));
        data += written;
        size -= written;
    }
}

void SaveFile::close(const QString &shownPath)
{
    const int descriptor = m_descriptor;
    m_descriptor = -1;
    // Some filesystems report a failed write only here.
    if (::close(descriptor) != 0 && errno != EINTR)
        failAt(QStringLiteral("cannot write"), shownPath, systemReason(errno));
}

void SaveFile::complete(const QString &shownPath)
{
    if (!m_staging) {
        if (m_created)
            (void)::fchmod(m_descriptor, newFileMode());
        close(shownPath);
        return;
    }
    takeAttributes(m_descriptor, m_target);
    // On the disk before it replaces the old file, which a crash would otherwise leave empty.
    if (::fsync(m_descriptor) != 0 && errno != EINVAL && errno != EROFS)
        failAt(QStringLiteral("cannot write"), shownPath, systemReason(errno));
    close(shownPath);
    if (::rename(nativePath(m_path).constData(), nativePath(m_target).constData()) != 0)
        failAt(QStringLiteral("cannot replace"), shownPath, systemReason(errno));
    m_placed = true;
}

} // namespace tablefile
