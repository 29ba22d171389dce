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
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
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
// A folder a save makes: only its owner may list it, enter it or change names in it.
constexpr mode_t kPrivateFolderMode = S_IRWXU;

// The stem of every name a save makes: short and of fixed length, so that any
// name the system takes for a target can be saved, whatever its length.
constexpr char kStem[] = ".kurvix-";
// The staging file's name in its private folder.
constexpr char kStagingName[] = "new.part";

// `count` random lowercase letters or digits (alike on filesystems that ignore case).
QByteArray randomLetters(int count)
{
    static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray random;
    for (int i = 0; i < count; ++i)
        random += kAlphabet[QRandomGenerator::global()->bounded(int(sizeof kAlphabet) - 1)];
    return random;
}

// Closes `descriptor`; throws FileError naming `shownPath` where that fails.
void closeReporting(int descriptor, const QString &shownPath)
{
    // Some filesystems report a failed write only here.
    if (::close(descriptor) != 0 && errno != EINTR)
        failAt(QStringLiteral("cannot write"), shownPath, systemReason(errno));
}

// An empty file that the kernel made as a new file in the folder open at
// `folder`, for the mode and ACL it gives one there: nameless where the
// filesystem can make such a file, else under a free name
// ".kurvix-XXXXXXXXXX.part" removed at once. Nobody else learns anything
// from it: it stays empty. Throws FileError naming `shownPath`.
Descriptor newFileProbe(int folder, const QString &shownPath)
{
    Descriptor probe(::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
    if (!probe.isOpen() && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
        for (int attempt = 0; attempt < 100; ++attempt) {
            const QByteArray name = kStem + randomLetters(10) + ".part";
            probe = Descriptor(::openat(folder, name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
            if (probe.isOpen())
                ::unlinkat(folder, name.constData(), 0);
            // Only a name already taken is worth another try.
            if (probe.isOpen() || errno != EEXIST)
                break;
        }
    }
    if (!probe.isOpen())
        failAt(QStringLiteral("cannot write"), shownPath, systemReason(errno));
    return probe;
}

// Whether this process has the capability that sets the rule of folders
// with the sticky bit aside (as root normally has).
bool mayActForAnyOwner()
{
    __user_cap_header_struct header{};
    header.version = _LINUX_CAPABILITY_VERSION_3;
    header.pid = 0;
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    if (::syscall(SYS_capget, &header, data) != 0)
        return false;
    return (data[CAP_TO_INDEX(CAP_FOWNER)].effective & CAP_TO_MASK(CAP_FOWNER)) != 0;
}

// Whether the kernel would refuse to let this process replace `file` in
// `folder`: in a folder with the sticky bit (like /tmp), only the owner of
// the file or of the folder may remove or replace the file.
bool stickyBitForbidsReplacing(const struct stat &folder, const struct stat &file)
{
    const uid_t user = ::geteuid();
    return (folder.st_mode & S_ISVTX) != 0 && file.st_uid != user && folder.st_uid != user && !mayActForAnyOwner();
}

// Whether `name` in the folder open at `folder` is the folder open at `own`.
bool namesFolder(int folder, const QByteArray &name, int own)
{
    struct stat opened {};
    struct stat named {};
    return ::fstat(own, &opened) == 0 && ::fstatat(folder, name.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0
           && named.st_dev == opened.st_dev && named.st_ino == opened.st_ino;
}

} // namespace

Descriptor &Descriptor::operator=(Descriptor &&other) noexcept
{
    if (this != &other) {
        reset();
        m_descriptor = other.release();
    }
    return *this;
}

int Descriptor::release()
{
    return std::exchange(m_descriptor, -1);
}

void Descriptor::reset()
{
    if (m_descriptor >= 0)
        ::close(release());
}

QString descriptorPath(int descriptor)
{
    return QStringLiteral("/proc/self/fd/") + sheetgrid::intText(descriptor);
}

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

Descriptor PrivateFolder::newFile(const QString &shownPath) const
{
    const QByteArray name = nativePath(QDir(m_path).filePath(QLatin1String(kStagingName)));
    Descriptor file(::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kPrivateMode));
    if (!file.isOpen())
        failAt(QStringLiteral("cannot write"), shownPath, systemReason(errno));
    return file;
}

SaveFile::SaveFile(QString target, Descriptor file) : m_target(std::move(target)), m_file(std::move(file)) {}

SaveFile::~SaveFile()
{
    if (!m_stagingFolder.isOpen())
        return;
    // Nobody else can change a name in the private folder: this is the file
    // the save made, unless it took the target's place.
    if (!m_placed)
        ::unlinkat(m_stagingFolder.get(), kStagingName, 0);
    removeStagingFolder();
}

std::optional<SaveFile> SaveFile::staged(const QString &target, const QString &shownPath)
{
    const QFileInfo info(target);
    // Opened once: every step below works in this folder, whatever becomes
    // of its name meanwhile. Needs no right to read it.
    Descriptor folder(::open(nativePath(info.absolutePath()).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!folder.isOpen())
        failAt(QStringLiteral("cannot write"), shownPath, systemReason(errno));
    const QByteArray targetName = nativePath(info.fileName());

    // Decided before anything is written: which targets are written in place.
    struct stat folderInfo {};
    struct stat targetInfo {};
    if (::fstat(folder.get(), &folderInfo) != 0)
        failAt(QStringLiteral("cannot write"), shownPath, systemReason(errno));
    if (::fstatat(folder.get(), targetName.constData(), &targetInfo, AT_SYMLINK_NOFOLLOW) == 0
        && (!S_ISREG(targetInfo.st_mode) || stickyBitForbidsReplacing(folderInfo, targetInfo)))
        return std::nullopt;

    QByteArray stagingName;
    for (int attempt = 0;; ++attempt) {
        stagingName = kStem + randomLetters(6);
        if (::mkdirat(folder.get(), stagingName.constData(), kPrivateFolderMode) == 0)
            break;
        if (errno == EACCES) // a folder the user may not write
            return std::nullopt;
        // Only a name already taken is worth another try.
        if (errno != EEXIST || attempt == 99)
            failAt(QStringLiteral("cannot write"), shownPath, systemReason(errno));
    }

    // Whoever may write the target's folder may have put a folder of theirs
    // under the new folder's name by now. The staging file is made in what
    // the name opens, and that is used only where it is a folder owned as
    // that file is, by whoever this save's files belong to on this
    // filesystem (root's are nobody's on a share that squashes root): nobody
    // else may change names in it then.
    Descriptor staging(
        ::openat(folder.get(), stagingName.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    int error = errno;
    Descriptor made;
    if (staging.isOpen()) {
        made = Descriptor(
            ::openat(staging.get(), kStagingName, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kPrivateMode));
        error = errno;
    }
    struct stat folderOwner {};
    struct stat fileOwner {};
    const bool ours = made.isOpen() && ::fstat(staging.get(), &folderOwner) == 0
                      && ::fstat(made.get(), &fileOwner) == 0 && S_ISDIR(folderOwner.st_mode)
                      && folderOwner.st_uid == fileOwner.st_uid;
    if (!ours) {
        const bool replaced =
            made.isOpen() || (!staging.isOpen() && (error == ENOENT || error == ELOOP || error == ENOTDIR));
        if (replaced) // their folder stays as it is, with the empty file
            failAt(QStringLiteral("cannot write"), shownPath,
                   QStringLiteral("the folder ") + QFile::decodeName(stagingName)
                       + QStringLiteral(" that the save made there was replaced by another"));
        // The folder made, still empty, goes.
        struct stat left {};
        if (staging.isOpen() ? namesFolder(folder.get(), stagingName, staging.get())
                             : ::fstatat(folder.get(), stagingName.constData(), &left, AT_SYMLINK_NOFOLLOW) == 0
                                   && S_ISDIR(left.st_mode) && left.st_uid == ::geteuid())
            ::unlinkat(folder.get(), stagingName.constData(), AT_REMOVEDIR);
        failAt(QStringLiteral("cannot write"), shownPath, systemReason(error));
    }

    SaveFile file(target, std::move(made));
    file.m_folder = std::move(folder);
    file.m_targetName = targetName;
    file.m_stagingFolderName = stagingName;
    file.m_stagingFolder = std::move(staging); // from here on removed as the object goes
    return file;
}

SaveFile SaveFile::inPlace(const QString &target, const QString &shownPath)
{
    // `target` is the end of any chain of links; a link there now was put in
    // its place meanwhile and is not followed. Not blocking: a named pipe
    // that no program reads from would otherwise hold the save, and the
    // window, for ever. Not emptied yet: a save that fails before writing
    // leaves it as it was.
    const QByteArray name = nativePath(target);
    Descriptor file(::open(name.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW));
    // A file under another program's lease refuses an open that may not
    // wait; it is opened as any program opens it, once the lease is broken.
    if (!file.isOpen() && errno == EWOULDBLOCK)
        file = Descriptor(::open(name.constData(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW));
    bool created = false;
    if (!file.isOpen() && errno == ENOENT) {
        file = Descriptor(::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kPrivateMode));
        created = true;
    }
    if (!file.isOpen()) {
        const int error = errno;
        struct stat info {};
        if (error == ENXIO && ::lstat(name.constData(), &info) == 0 && S_ISFIFO(info.st_mode))
            failAt(QStringLiteral("cannot write"), shownPath,
                   QStringLiteral("no program is reading from the named pipe"));
        failAt(QStringLiteral("cannot write"), shownPath, systemReason(error));
    }
    // From here on writes wait for a slow reader, as they would have anyway.
    const int flags = ::fcntl(file.get(), F_GETFL);
    struct stat info {};
    if (flags < 0 || ::fcntl(file.get(), F_SETFL, flags & ~O_NONBLOCK) != 0 || ::fstat(file.get(), &info) != 0)
        failAt(QStringLiteral("cannot write"), shownPath, systemReason(errno));
    SaveFile saved(target, std::move(file));
    saved.m_created = created;
    saved.m_emptyFirst = !created && S_ISREG(info.st_mode);
    return saved;
}

QString SaveFile::writerPath() const
{
    return descriptorPath(m_file.get());
}

void SaveFile::emptyOnce(const QString &shownPath)
{
    if (!m_emptyFirst)
        return;
    m_emptyFirst = false;
    if (::ftruncate(m_file.get(), 0) != 0)
        failAt(QStringLiteral("cannot write"), shownPath, systemReason(errno));
}

void SaveFile::write(const char *data, qint64 size, const QString &shownPath)
{
    if (size > 0)
        emptyOnce(shownPath);
    while (size > 0) {
        const ssize_t written = ::write(m_file.get(), data, std::size_t(size));
        if (written < 0 && errno == EINTR)
            continue;
        // A write past a full disk, the file size limit or into a pipe whose
        // reader has gone names the reason.
        if (written <= 0)
            failAt(QStringLiteral("cannot write"), shownPath, systemReason(written < 0 ? errno : EIO));
        data += written;
        size -= written;
    }
}

void SaveFile::closeFile(const QString &shownPath)
{
    closeReporting(m_file.release(), shownPath);
}

void SaveFile::giveNewFileAttributes(const QString &shownPath)
{
    // A folder made in the target's folder has its default ACL and, where it
    // has the set-group-ID bit, its group: a new file in it is what a new
    // file in the target's folder is.
    Descriptor targetFolder;
    if (!m_stagingFolder.isOpen()) {
        targetFolder = Descriptor(
            ::open(nativePath(QFileInfo(m_target).absolutePath()).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (!targetFolder.isOpen())
            failAt(QStringLiteral("cannot write"), shownPath, systemReason(errno));
    }
    const Descriptor probe =
        newFileProbe(m_stagingFolder.isOpen() ? m_stagingFolder.get() : targetFolder.get(), shownPath);
    takeNewFileAttributes(m_file.get(), probe.get(), shownPath);
}

void SaveFile::removeStagingFolder()
{
    // Another user who may write the target's folder may have moved it aside
    // (it then stays there, empty) and put something else under its name.
    if (namesFolder(m_folder.get(), m_stagingFolderName, m_stagingFolder.get()))
        ::unlinkat(m_folder.get(), m_stagingFolderName.constData(), AT_REMOVEDIR);
    m_stagingFolder.reset();
}

void SaveFile::complete(const QString &shownPath)
{
    if (!m_stagingFolder.isOpen()) {
        emptyOnce(shownPath); // nothing was written
        if (m_created)
            giveNewFileAttributes(shownPath);
        else
            dropSetIdBits(m_file.get());
        closeFile(shownPath);
        return;
    }
    if (!keepAttributesOf(m_file.get(), m_target, shownPath))
        giveNewFileAttributes(shownPath);
    // On the disk before it replaces the old file, which a crash would otherwise leave empty.
    if (::fsync(m_file.get()) != 0 && errno != EINVAL && errno != EROFS)
        failAt(QStringLiteral("cannot write"), shownPath, systemReason(errno));
    // Closed while the old file is still in place: a failed write reported
    // here leaves it as it was.
    closeFile(shownPath);
    // Nobody else can put anything under the staging name, so the file that
    // takes the target's place is the one written, and the save succeeds
    // exactly when it does. What becomes of it afterwards (a program that
    // moves every new file away, another save of the same file) is no
    // business of this one.
    if (::renameat(m_stagingFolder.get(), kStagingName, m_folder.get(), m_targetName.constData()) != 0)
        failAt(QStringLiteral("cannot replace"), shownPath, systemReason(errno));
    m_placed = true;
    removeStagingFolder();
}

} // namespace tablefile
