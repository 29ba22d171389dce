#include "sheetgrid/tablefileio.h"

#include "sheetgrid/tablefile.h"
#include "sheetgrid/tabletext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>

#include <algorithm>
#include <filesystem>
#include <system_error>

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

std::filesystem::path fsPath(const QString &path)
{
    return std::filesystem::path(QFile::encodeName(path).toStdString());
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
// gets (QFile applies the umask), so a new target looks as if written directly.
QString createTemporaryBeside(const QString &target)
{
    const QFileInfo info(target);
    const QDir folder = info.absoluteDir();
    QString lastError;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name = QStringLiteral(".") + info.fileName() + QStringLiteral(".")
                             + sheetgrid::intText(QRandomGenerator::global()->bounded(1 << 30))
                             + QStringLiteral(".part");
        QFile file(folder.filePath(name));
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return file.fileName();
        lastError = file.errorString();
        if (file.exists())
            continue; // name taken: try another
        break;
    }
    fail(QStringLiteral("cannot create a file in"), folder.path(), lastError);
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
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        fail(QStringLiteral("cannot write"), path, file.errorString());
    if (file.write(bytes) != bytes.size()) {
        const QString why = file.errorString();
        file.cancelWriting();
        fail(QStringLiteral("cannot write"), path, why);
    }
    if (!file.commit())
        fail(QStringLiteral("cannot write"), path, file.errorString());
}

void writeThroughTemporary(const QString &path, const std::function<void(const QString &)> &write)
{
    // A symbolic link keeps pointing at the file it names; that file is replaced.
    const QFileInfo info(path);
    const QString target = info.isSymLink() ? info.symLinkTarget() : path;
    TemporaryFile temporary(createTemporaryBeside(target));
    write(temporary.path());

    if (QFileInfo::exists(target))
        QFile::setPermissions(temporary.path(), QFile::permissions(target));
    std::error_code error;
    std::filesystem::rename(fsPath(temporary.path()), fsPath(target), error);
    if (error)
        fail(QStringLiteral("cannot replace"), path, QString::fromStdString(error.message()));
    temporary.keep();
}

} // namespace tablefile
