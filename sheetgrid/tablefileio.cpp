#include "sheetgrid/tablefileio.h"

#include "sheetgrid/tablefile.h"
#include "sheetgrid/tabletext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QTemporaryFile>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <optional>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

namespace tablefile {

namespace {

std::string utf8(const QString &text)
{
    return text.toStdString();
}

[[noreturn]] void fail(const QString &what, const QString &path, const QString &why)
{
    throw FileError(utf8(what + QStringLiteral(" ") + QDir::toNativeSeparators(path) + QStringLiteral(": ") + why));
}

// A file beyond the read limit, whether its size tells or the reading finds out.
[[noreturn]] void failLargerThan(const QString &path, std::int64_t maxBytes)
{
    fail(QStringLiteral("cannot read"), path,
         QStringLiteral("the file is larger than ") + sheetgrid::intText(maxBytes) + QStringLiteral(" bytes"));
}

// The system's text for an errno value ("No space left on device").
QString systemReason(int code)
{
    return QString::fromStdString(std::generic_category().message(code));
}

std::filesystem::path fsPath(const QString &path)
{
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

// Links deeper than the system follows are a loop, or as good as one.
constexpr int kMaxLinks = 40;

// The file a save writes: the end of a chain of symbolic links, also where it
// names a file not there yet, so the links stay links; `path` itself when it is
// no link. An existing file there that the user may not write is refused, so a
// replacement never takes the place of a read-only file.
QString writableTarget(const QString &path)
{
    QFileInfo info(path);
    for (int links = 0; info.isSymLink(); ++links) {
        if (links == kMaxLinks)
            fail(QStringLiteral("cannot write"), path, systemReason(ELOOP));
        info.setFile(info.symLinkTarget());
    }
    const QString target = info.filePath();
    if (::access(QFile::encodeName(target).constData(), W_OK) != 0) {
        const int error = errno;
        if (error != ENOENT) // no file yet: made by the save
            fail(QStringLiteral("cannot write"), path, systemReason(error));
    }
    return target;
}

// Removes the temporary file unless it was moved into place.
class TemporaryFile
{
public:
    explicit TemporaryFile(QString path) : m_path(std::move(path)) {}
    ~TemporaryFile()
    {
        if (!m_kept)
            QFile::remove(m_path);
    }
    TemporaryFile(const TemporaryFile &) = delete;
    TemporaryFile &operator=(const TemporaryFile &) = delete;
    const QString &path() const { return m_path; }
    void keep() { m_kept = true; }

private:
    QString m_path;
    bool m_kept = false;
};

// A new empty file beside `target`, created with the permissions any new file
// gets (the umask applies), so a new target looks as if written directly. No
// value when the folder may not be written: the target is then written in place.
std::optional<QString> createTemporaryBeside(const QString &target)
{
    const QFileInfo info(target);
    const QDir folder = info.absoluteDir();
    int lastError = EEXIST;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name = QStringLiteral(".") + info.fileName() + QStringLiteral(".")
                             + sheetgrid::intText(QRandomGenerator::global()->bounded(1 << 30))
                             + QStringLiteral(".part");
        const QString candidate = folder.filePath(name);
        const int fd = ::open(QFile::encodeName(candidate).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            return candidate;
        }
        lastError = errno;
        if (lastError != EEXIST)
            break; // only a name already taken is worth another try
    }
    if (lastError == EACCES)
        return std::nullopt;
    fail(QStringLiteral("cannot create a file in"), folder.path(), systemReason(lastError));
}

// Writes all of `size` bytes. A write that the disk cuts short reports no
// reason; writing the rest then fails with the system's reason (which a
// buffered file, flushing later, would have lost: "Unknown error").
void writeAll(QSaveFile &file, const QString &path, const char *data, qint64 size)
{
    while (size > 0) {
        const qint64 written = file.write(data, size);
        if (written <= 0)
            fail(QStringLiteral("cannot write"), path, file.errorString());
        data += written;
        size -= written;
    }
}

// Puts what `fill` writes into `target`: a temporary file beside it replaces
// it once everything is written; where no file can be made beside it (a
// folder the user may not write), the target is written in place, and a
// failure may then leave it incomplete. Throws FileError naming `path`.
void writeTarget(const QString &path, const QString &target, const std::function<void(QSaveFile &)> &fill)
{
    QSaveFile file(target);
    file.setDirectWriteFallback(true);
    // Unbuffered: each write goes to the disk at once, for writeAll.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        fail(QStringLiteral("cannot write"), path, file.errorString());
    fill(file); // on a throw the temporary file goes with `file`
    if (!file.commit())
        fail(QStringLiteral("cannot write"), path, file.errorString());
}

} // namespace

QByteArray readWholeFile(const QString &path, std::int64_t maxBytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail(QStringLiteral("cannot open"), path, file.errorString());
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
                fail(QStringLiteral("cannot read"), path, file.errorString());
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
    writeTarget(path, writableTarget(path),
                [&](QSaveFile &file) { writeAll(file, path, bytes.constData(), bytes.size()); });
}

void writeThroughTemporary(const QString &path, const std::function<void(const QString &)> &write)
{
    const QString target = writableTarget(path);
    if (const std::optional<QString> beside = createTemporaryBeside(target)) {
        TemporaryFile temporary(*beside);
        write(temporary.path());

        if (QFileInfo::exists(target))
            QFile::setPermissions(temporary.path(), QFile::permissions(target));
        std::error_code error;
        std::filesystem::rename(fsPath(temporary.path()), fsPath(target), error);
        if (error)
            fail(QStringLiteral("cannot replace"), path, QString::fromStdString(error.message()));
        temporary.keep();
        return;
    }

    // No file can be made beside the target: the writer's file is made in the
    // system's temporary folder and then copied into the target.
    QTemporaryFile staging(QDir(QDir::tempPath()).filePath(QStringLiteral(".") + QFileInfo(target).fileName()
                                                           + QStringLiteral(".XXXXXX.part")));
    if (!staging.open())
        fail(QStringLiteral("cannot create a file in"), QDir::tempPath(), staging.errorString());
    staging.close();
    write(staging.fileName());

    QFile source(staging.fileName());
    if (!source.open(QIODevice::ReadOnly))
        fail(QStringLiteral("cannot read"), source.fileName(), source.errorString());
    writeTarget(path, target, [&](QSaveFile &file) {
        QByteArray chunk;
        for (;;) {
            chunk = source.read(std::int64_t{1} << 20);
            if (chunk.isEmpty())
                break;
            writeAll(file, path, chunk.constData(), chunk.size());
        }
        if (source.error() != QFileDevice::NoError)
            fail(QStringLiteral("cannot read"), source.fileName(), source.errorString());
    });
}

} // namespace tablefile
