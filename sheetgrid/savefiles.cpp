// The files a save writes (see savefiles.h).

#include "sheetgrid/savefiles.h"

#include "sheetgrid/fileattributes.h"
#include "sheetgrid/tablefile.h"
#include "sheetgrid/tabletext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <utility>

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

// The stem of every name a save makes: short and of fixed length, so that any
// name the system takes for a target can be saved, whatever its length.
constexpr char kStem[] = ".kurvix-";

// A free name for a file in `folder`: ".kurvix-XXXXXXXXXX.part", the X
// random lowercase letters or digits (alike on filesystems that ignore case).
QString partName(const QString &folder)
{
    static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QString random;
    for (int i = 0; i < 10; ++i)
        random += QLatin1Char(kAlphabet[QRandomGenerator::global()->bounded(int(sizeof kAlphabet) - 1)]);
    return QDir(folder).filePath(QLatin1String(kStem) + random + QStringLiteral(".part"));
}

// Creates a new file by trying names from partName(); the descriptor, or -1
// with errno set. Only a name already taken is worth another try.
int createBeside(const QString &folder, mode_t mode, QString *name)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        *name = partName(folder);
        const int descriptor = ::open(nativePath(*name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (descriptor >= 0 || errno != EEXIST)
            return descriptor;
    }
    return -1;
}

// Closes `descriptor`; throws FileError naming `shownPath` where that fails.
void closeReporting(int descriptor, const QString &shownPath)
{
    // Some filesystems report a failed write only here.
    if (::close(descriptor) != 0 && errno != EINTR)
        failAt(QStringLiteral("cannot write"), shownPath, systemReason(errno));
}

ReplaceWatch &replaceWatch()
{
    static ReplaceWatch watch;
    return watch;
}

// An open descriptor, closed when the object goes.
class Descriptor
{
public:
    explicit Descriptor(int descriptor) : m_descriptor(descriptor) {}
    ~Descriptor()
    {
        if (m_descriptor >= 0)
            ::close(m_descriptor);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return m_descriptor; }

private:
    int m_descriptor;
};

// An empty file that the kernel made as a new file in the folder of
// `target`, for the mode and ACL it gives one there: nameless where the
// filesystem can make such a file, else under a name removed at once. Nobody
// else learns anything from it: it stays empty. Throws FileError naming
// `shownPath`.
int newFileProbe(const QString &target, const QString &shownPath)
{
    const QString folder = QFileInfo(target).absolutePath();
    int descriptor = ::open(nativePath(folder).constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (descriptor < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
        QString name;
        descriptor = createBeside(folder, 0666, &name);
        if (descriptor >= 0)
            ::unlink(nativePath(name).constData());
    }
    if (descriptor < 0)
        failAt(QStringLiteral("cannot write"), shownPath, systemReason(errno));
    return descriptor;
}

} // namespace

PrivateFolder::PrivateFolder()
{
    // Qt names no folder for a TMPDIR that is not there; the system's default
    // then serves, as it does for the .xlsx library.
    const QString named = QDir::tempPath();
    const QString base = named.isEmpty() ? QStringLiteral("/tmp") : named;
    QByteArray pattern = nativePath(QDir(base).filePath(QLatin1String(kStem) + QStringLiteral("XXXXXX")));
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
      m_device(other.m_device), m_inode(other.m_inode), m_staging(other.m_staging), m_created(other.m_created),
      m_placed(other.m_placed)
{
    other.m_descriptor = -1;
    other.m_staging = false;
}

SaveFile::~SaveFile()
{
    if (m_staging && !m_placed) {
        if (isThisFile(m_path))
            ::unlink(nativePath(m_path).constData());
        else if (m_descriptor >= 0)
            (void)::ftruncate(m_descriptor, 0); // moved away by someone else: at least the table goes
    }
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}

std::optional<SaveFile> SaveFile::staged(const QString &folder, const QString &target, const QString &shownPath)
{
    QString name;
    const int descriptor = createBeside(folder, kPrivateMode, &name);
    if (descriptor < 0 && errno == EACCES)
        return std::nullopt;
    if (descriptor < 0)
        failAt(QStringLiteral("cannot write"), shownPath, systemReason(errno));
    SaveFile file(name, target, descriptor, true, false);
    struct stat info {};
    if (::fstat(descriptor, &info) != 0) {
        const int error = errno;
        ::unlink(nativePath(name).constData()); // just made: nobody else could have replaced it yet
        failAt(QStringLiteral("cannot write"), shownPath, systemReason(error));
    }
    file.m_device = info.st_dev;
    file.m_inode = info.st_ino;
    return file;
}

SaveFile SaveFile::inPlace(const QString &target, const QString &shownPath)
{
    // `target` is the end of any chain of links; a link there now was put in
    // its place meanwhile and is not followed.
    const QByteArray name = nativePath(target);
    int descriptor = ::open(name.constData(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOFOLLOW);
    bool created = false;
    if (descriptor < 0 && errno == ENOENT) {
        descriptor = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kPrivateMode);
        created = true;
    }
    if (descriptor < 0)
        failAt(QStringLiteral("cannot write"), shownPath, systemReason(errno));
    return SaveFile(target, target, descriptor, false, created);
}

QString SaveFile::writerPath() const
{
    return QStringLiteral("/proc/self/fd/") + sheetgrid::intText(m_descriptor);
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
    closeReporting(descriptor, shownPath);
}

void SaveFile::giveNewFileAttributes(const QString &shownPath)
{
    const Descriptor probe(newFileProbe(m_target, shownPath));
    takeNewFileAttributes(m_descriptor, probe.get(), shownPath);
}

bool SaveFile::isThisFile(const QString &path) const
{
    struct stat info {};
    return ::lstat(nativePath(path).constData(), &info) == 0 && S_ISREG(info.st_mode) && info.st_dev == m_device
           && info.st_ino == m_inode;
}

void SaveFile::complete(const QString &shownPath)
{
    if (!m_staging) {
        if (m_created)
            giveNewFileAttributes(shownPath);
        else
            dropSetIdBits(m_descriptor);
        close(shownPath);
        return;
    }
    if (!keepAttributesOf(m_descriptor, m_target, shownPath))
        giveNewFileAttributes(shownPath);
    // On the disk before it replaces the old file, which a crash would otherwise leave empty.
    if (::fsync(m_descriptor) != 0 && errno != EINVAL && errno != EROFS)
        failAt(QStringLiteral("cannot write"), shownPath, systemReason(errno));
    // A second descriptor keeps the file open through the rename, so that no
    // other file can take its device and inode numbers before the target is
    // compared with it; the first is closed while the old file is still in
    // place, a failed write reported there leaving it as it was.
    const int writer = m_descriptor;
    m_descriptor = ::fcntl(writer, F_DUPFD_CLOEXEC, 0);
    if (m_descriptor < 0) {
        const int error = errno;
        m_descriptor = writer;
        failAt(QStringLiteral("cannot write"), shownPath, systemReason(error));
    }
    closeReporting(writer, shownPath);
    // Whoever may write the folder may put something else under the staging
    // name; only the file this save made takes the target's place.
    const QString replaced = QStringLiteral("its staging file ") + QDir::toNativeSeparators(m_path)
                             + QStringLiteral(" was replaced by another file during the save");
    if (!isThisFile(m_path))
        failAt(QStringLiteral("cannot replace"), shownPath, replaced);
    if (replaceWatch())
        replaceWatch()(m_path);
    if (::rename(nativePath(m_path).constData(), nativePath(m_target).constData()) != 0)
        failAt(QStringLiteral("cannot replace"), shownPath, systemReason(errno));
    // Until the rename that user could still do so, and their file is then
    // the target. It is theirs and stays as it is; the save fails, and the
    // file it made is emptied as it goes.
    if (!isThisFile(m_target))
        failAt(QStringLiteral("cannot replace"), shownPath,
               QStringLiteral("the file now there is not the one saved: ") + replaced);
    m_placed = true;
    close(shownPath);
}

ReplaceWatch setReplaceWatch(ReplaceWatch watch)
{
    return std::exchange(replaceWatch(), std::move(watch));
}

} // namespace tablefile
