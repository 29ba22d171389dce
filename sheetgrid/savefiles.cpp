// The files a save writes (see savefiles.h).

#include "sheetgrid/savefiles.h"

#include "sheetgrid/fileattributes.h"
#include "sheetgrid/linkdoubt.h"
#include "sheetgrid/savetarget.h"
#include "sheetgrid/tablefile.h"
#include "sheetgrid/tabletext.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <thread>
#include <utility>

#include <dirent.h>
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
// What a plain create asks for; the umask or the folder's default ACL takes from it.
constexpr mode_t kNewFileMode = 0666;

// The stem of every name a save makes: short and of fixed length, so that any
// name the system takes for a target can be saved, whatever its length.
constexpr char kStem[] = ".kurvix-";
// The staging file's name in its private folder.
constexpr char kStagingName[] = "new.part";

std::function<void(testing::SaveMoment)> &momentHook()
{
    static std::function<void(testing::SaveMoment)> hook;
    return hook;
}

void reach(testing::SaveMoment moment)
{
    if (momentHook())
        momentHook()(moment);
}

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
        failAt(QStringLiteral("cannot write"), shownPath, errno);
}

// Removes `name` in the folder open at `folder` where it is an empty regular
// file: one that a drive made for an open that it then refused (a FUSE drive
// whose server makes the file and shows it as another user's, which the
// system's guard in a shared folder with the sticky bit then refuses).
void removeEmptyFileLeft(int folder, const QByteArray &name)
{
    struct stat info {};
    if (::fstatat(folder, name.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode)
        && info.st_size == 0)
        ::unlinkat(folder, name.constData(), 0);
}

// An empty file that the kernel made as a new file with `mode` in the folder
// open at `folder`, open for writing: nameless where the filesystem can make
// such a file, else under a free name ".kurvix-XXXXXXXXXX.part", set in
// `name`. A name made for an open that was refused is removed at once.
// Not open, with errno, where no file can be made there.
Descriptor makeProbe(int folder, mode_t mode, QByteArray *name)
{
    name->clear();
    Descriptor probe(::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode));
    if (probe.isOpen() || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL))
        return probe;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray tried = kStem + randomLetters(10) + ".part";
        probe = Descriptor(::openat(folder, tried.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
        if (probe.isOpen()) {
            *name = tried;
            break;
        }
        // Only a name already taken is worth another try.
        if (errno != EEXIST) {
            const int error = errno;
            removeEmptyFileLeft(folder, tried);
            errno = error;
            break;
        }
    }
    return probe;
}

// An empty file that the kernel made as a new file with `mode` in the folder
// open at `folder`, for the owner, mode and ACL it gives one there (see
// makeProbe); a named one is removed at once, so nothing of it stays but
// what the descriptor holds. Nobody else learns anything from it: it stays
// empty. Throws FileError naming `shownPath`.
Descriptor newFileProbe(int folder, mode_t mode, const QString &shownPath)
{
    QByteArray name;
    Descriptor probe = makeProbe(folder, mode, &name);
    if (!probe.isOpen())
        failAt(QStringLiteral("cannot write"), shownPath, errno);
    if (!name.isEmpty())
        ::unlinkat(folder, name.constData(), 0);
    return probe;
}

// What a new file made with `mode` in the folder open at `folder` shows (see
// makeProbe). A named one is closed before it is removed: a FUSE drive keeps
// a file removed while open as a hidden file in its folder. None, with
// errno, where no file can be made there.
std::optional<struct stat> newFileShows(int folder, mode_t mode)
{
    QByteArray name;
    Descriptor probe = makeProbe(folder, mode, &name);
    if (!probe.isOpen())
        return std::nullopt;
    struct stat made {};
    const bool shown = ::fstat(probe.get(), &made) == 0;
    const int error = errno;
    probe.reset();
    if (!name.isEmpty())
        ::unlinkat(folder, name.constData(), 0);
    errno = error;
    if (!shown)
        return std::nullopt;
    return made;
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
           && sameFile(named, opened);
}

// Sets the mode of the file or folder open at `descriptor`. A descriptor
// opened as a path only takes no mode itself; its name in /proc means the
// same file or folder, whatever becomes of its name meanwhile. Returns false,
// with errno, where that cannot be done.
bool setMode(int descriptor, mode_t mode)
{
    if (::fchmod(descriptor, mode) == 0)
        return true;
    return errno == EBADF && ::chmod(QFile::encodeName(descriptorPath(descriptor)).constData(), mode) == 0;
}

// The file or folder open at `descriptor` gets the owner's rights of
// `wanted` that it lacks, where a umask took them as it was made; nothing
// else of its mode changes, so a folder keeps the set-group-ID bit the
// system gave it. No call is made where it has them. Returns false, with
// errno, where the filesystem refuses the change.
bool addOwnerRights(int descriptor, mode_t wanted)
{
    struct stat info {};
    if (::fstat(descriptor, &info) != 0)
        return false;
    const mode_t mode = info.st_mode & 07777;
    return (mode & wanted) == wanted || setMode(descriptor, mode | wanted);
}

// Whether a folder of `mode` has no rights beyond its owner's (the
// set-group-ID bit aside), as a private folder is made.
bool ownerRightsOnly(mode_t mode)
{
    return (mode & 07777 & ~(S_IRWXU | S_ISGID)) == 0;
}

// What a new file made with `mode` in the folder open at `candidate` (a
// descriptor of any kind), the folder this save made in the folder open at
// `folder` or one put in its place, shows: made inside it, where the
// system's guard for shared folders with the sticky bit does not apply,
// or, where this user may make no file in it (a mount that shows it as
// another's), in `folder`, as a plain create there. Throws FileError naming
// `shownPath` where neither takes a file.
struct stat ownNewFileShows(int folder, int candidate, mode_t mode, const QString &shownPath)
{
    std::optional<struct stat> made = newFileShows(candidate, mode);
    if (!made && (errno == EACCES || errno == EPERM))
        made = newFileShows(folder, mode);
    if (!made)
        failAt(QStringLiteral("cannot write"), shownPath, errno);
    return *made;
}

// Whether the folder open at `opened` (a descriptor of any kind), found in
// the folder open at `folder`, is owned as this process's new files there
// are, which nobody else can give a folder. Throws FileError naming
// `shownPath`.
bool ownedAsOwnFiles(int folder, int opened, const QString &shownPath)
{
    struct stat info {};
    if (::fstat(opened, &info) != 0 || !S_ISDIR(info.st_mode))
        return false;
    // A share that gives root's files to nobody, or a filesystem that gives
    // every file one owner: a new file made there tells who owns this
    // process's files.
    return info.st_uid == ::geteuid() || ownNewFileShows(folder, opened, kPrivateMode, shownPath).st_uid == info.st_uid;
}

// Whether the folder open for reading at `descriptor` holds nothing; none,
// with errno, where it cannot be listed.
std::optional<bool> listsEmpty(int descriptor)
{
    const int copy = ::fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
    DIR *listing = copy >= 0 ? ::fdopendir(copy) : nullptr;
    if (listing == nullptr) {
        const int error = errno;
        if (copy >= 0)
            ::close(copy);
        errno = error;
        return std::nullopt;
    }
    // The copy shares its position with `descriptor`: a listing made before
    // would otherwise leave this one past the entries it read.
    ::rewinddir(listing);
    bool empty = true;
    errno = 0;
    while (const dirent *entry = ::readdir(listing)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..") {
            empty = false;
            break;
        }
    }
    const int error = errno;
    ::closedir(listing);
    errno = error;
    if (error != 0)
        return std::nullopt;
    return empty;
}

// The folder open as a path only at `pathOnly`, opened for reading where it
// can be listed; none, with errno, where it cannot. Some network mounts
// (sshfs) open a folder that the server then refuses to list.
Descriptor openForListing(int pathOnly)
{
    Descriptor opened(::openat(pathOnly, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (opened.isOpen() && !listsEmpty(opened.get())) {
        const int error = errno;
        opened.reset();
        errno = error;
    }
    return opened;
}

// Whether `error` says that the process or the system has no descriptor left.
bool noDescriptorLeft(int error)
{
    return error == EMFILE || error == ENFILE;
}

// Whether the folder open for reading at `opened`, found under the name of
// the folder this save made in the folder open at `folder`, is exactly what
// making it gave: owned as this process's new files there are, with no
// rights beyond its owner's (the set-group-ID bit aside) where the
// filesystem keeps modes, and empty. Anything else was put there by someone
// who may write that folder, say a folder of this user's own renamed to that
// name. Throws FileError naming `shownPath`.
bool isFolderJustMade(int folder, int opened, const QString &shownPath)
{
    struct stat info {};
    if (::fstat(opened, &info) != 0 || !S_ISDIR(info.st_mode))
        return false;
    // Listed before anything is made in it: a FUSE drive may show a file
    // removed there a moment ago as a hidden one. A listing that finds no
    // descriptor left tells nothing of the folder.
    const std::optional<bool> empty = listsEmpty(opened);
    if (!empty && noDescriptorLeft(errno))
        failAt(QStringLiteral("cannot write"), shownPath, errno);
    if (!empty.value_or(false))
        return false;
    const bool own = info.st_uid == ::geteuid();
    const bool privateMode = ownerRightsOnly(info.st_mode);
    if (own && privateMode)
        return true;
    // A share that gives root's files to nobody, or a filesystem that gives
    // every file one owner, shows whose this process's files are in a new
    // file there; filesystems without modes (FAT, NTFS, some network mounts)
    // show every folder with rights for others, and a new private file there
    // shows whether this one keeps the modes it is given.
    const struct stat made = ownNewFileShows(folder, opened, kPrivateMode, shownPath);
    if (!own && made.st_uid != info.st_uid)
        return false;
    return privateMode || (made.st_mode & 0777 & ~kPrivateMode) != 0;
}

// Removes the folder `name` in the folder open at `folder` where it is the
// folder open at `own` and empty. A filesystem that releases a closed file
// later (FUSE) may still hold one removed from it, hidden, for a moment.
void removeOwnFolder(int folder, const QByteArray &name, int own)
{
    constexpr int kAttempts = 50;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        // Another user who may write the folder may have moved it aside (it
        // then stays there, empty) and put something else under its name.
        if (!namesFolder(folder, name, own) || ::unlinkat(folder, name.constData(), AT_REMOVEDIR) == 0
            || errno != ENOTEMPTY)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// Removes `name` in the folder open at `folder` where it is an empty folder:
// one that a drive keeps after refusing to make it (fusefat, on a full FAT
// volume, answers mkdir so), or that the save made before it ran out of
// descriptors. Without a descriptor to look into it, it is removed by name,
// which the system does only for an empty folder.
void removeEmptyFolderLeft(int folder, const QByteArray &name)
{
    const Descriptor left(::openat(folder, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    std::optional<bool> empty;
    if (left.isOpen())
        empty = listsEmpty(left.get());
    if (!empty && noDescriptorLeft(errno))
        ::unlinkat(folder, name.constData(), AT_REMOVEDIR);
    else if (empty.value_or(false))
        removeOwnFolder(folder, name, left.get());
}

// Removes the folder the save made as `name` in the folder open at `folder`,
// held open at `held`, where a failure came before it was known to be that
// folder: only where it shows as made, this user's with no rights for
// others, and is empty and still under its name. Anything else may be
// another's, and stays.
void removeFolderMadeHere(int folder, const QByteArray &name, int held)
{
    struct stat info {};
    if (::fstat(held, &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid()
        && ownerRightsOnly(info.st_mode))
        removeOwnFolder(folder, name, held);
}

// Whether users other than this process's may change names in the folder
// `folder` describes: it is another's, or its group or others may write it.
// (An ACL's named entries and its group entry reach no further than the
// group bits show, which are its mask then.)
bool othersMayChangeNames(const struct stat &folder)
{
    return folder.st_uid != ::geteuid() || (folder.st_mode & (S_IWGRP | S_IWOTH)) != 0;
}

// Whoever may change names in the target's folder (in a shared one, the
// file's owner) put another file, or a link, under the name of the file
// judged to be written in place.
[[noreturn]] void replacedInPlace(const QString &shownPath)
{
    failAt(QStringLiteral("cannot write"), shownPath,
           QStringLiteral("the file there was replaced by another as the save began"));
}

// Whether a step of the save was refused for lack of room or resources (a
// full drive or quota, the file size limit, no memory or descriptors left).
// A plain write would meet the same lack, and, written in place, leave the
// file incomplete: such a refusal fails the save, never sends it in place.
// A read-only drive is no such lack: it says nothing of a file mounted
// writable in a read-only folder, and the open in place refuses a read-only
// file itself.
bool outOfRoom(int error)
{
    return noRoomLeft(error) || noDescriptorLeft(error) || error == EFBIG || error == ENOMEM;
}

// Fails a staged save with `error`. Where the drive has no room and the save
// replaces a file, the reason says why a plain write might have fit: the old
// file stays until the new one is complete.
[[noreturn]] void failStaged(int error, bool replacing, const QString &shownPath)
{
    if (replacing && noRoomLeft(error))
        failAt(QStringLiteral("cannot write"), shownPath,
               systemReason(error)
                   + QStringLiteral("; the save writes the new file beside the old one, which it keeps until the new "
                                    "one is complete, so the drive needs room for both"),
               error);
    failAt(QStringLiteral("cannot write"), shownPath, error);
}

// Fails a staged save with `error` where that is such a refusal.
void failWhereOutOfRoom(int error, bool replacing, const QString &shownPath)
{
    if (outOfRoom(error))
        failStaged(error, replacing, shownPath);
}

// The mount the file or folder open at `descriptor` lies on; none where the
// system does not tell (before Linux 5.8).
std::optional<std::uint64_t> mountOf(int descriptor)
{
    struct statx info {};
    if (::statx(descriptor, "", AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW, STATX_MNT_ID, &info) != 0
        || (info.stx_mask & STATX_MNT_ID) == 0)
        return std::nullopt;
    return info.stx_mnt_id;
}

// Where the file judged as `judged`, `name` in the folder open at `folder`
// (`folderInfo`), cannot be replaced (`why`), refuses to write it in place
// instead if it has several names and a user who may change names in that
// folder may not write it now: one of them may have linked the name to a
// file that this user may write and they may not, which only a replacement
// leaves as it was (see linkdoubt.h). The rule reads the file that has the name now, held open,
// and fails where that is no longer the file judged. The refusal's advice
// offers another name only where the folder takes one (`namesRefused` false).
void refuseLinkedInPlace(int folder, const struct stat &folderInfo, const QByteArray &name,
                         const std::optional<struct stat> &judged, const QString &why, bool namesRefused,
                         const QString &shownPath)
{
    if (!judged || !S_ISREG(judged->st_mode) || judged->st_nlink <= 1 || !othersMayChangeNames(folderInfo))
        return;
    reach(testing::SaveMoment::SeveralNamesJudged);
    const Descriptor named(::openat(folder, name.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    struct stat now {};
    if (!named.isOpen() && errno != ENOENT)
        failAt(QStringLiteral("cannot write"), shownPath, errno);
    if (!named.isOpen() || ::fstat(named.get(), &now) != 0 || !sameFile(now, *judged))
        replacedInPlace(shownPath);
    // A name on which a file is mounted lies on another mount than its folder.
    const std::optional<std::uint64_t> nameMount = mountOf(named.get());
    const std::optional<std::uint64_t> folderMount = mountOf(folder);
    const bool mounted = nameMount && folderMount && *nameMount != *folderMount;
    const LinkFacts facts{folderInfo, now, hasAccessAcl(folder, ".", folder, folderInfo),
                          hasAccessAcl(folder, name, named.get(), now), mounted};
    const LinkDoubt doubt = linkDoubt(facts, isGroupMember);
    if (doubt == LinkDoubt::None)
        return;
    failAt(QStringLiteral("cannot write"), shownPath,
           QStringLiteral("the file has other names, and ") + linkDoubtText(doubt)
               + QStringLiteral(", so one of its names may be a link planted by a user who may not write the file; "
                                "it is not written in place, and it cannot be replaced either, as ")
               + why
               + (namesRefused ? QStringLiteral("; save it in another folder")
                               : QStringLiteral("; save it under another name or in another folder")));
}

// Whether `error`, refusing a new entry in a folder, means that the folder
// takes no new name from this user at all.
bool refusesNames(int error)
{
    return error == EACCES || error == EPERM;
}

// Why the save's folder could not be made in the target's folder (`error`):
// the refusal's words for the text that refuses a file with several names.
QString folderRefusal(int error)
{
    if (error == EACCES)
        return QStringLiteral("this user may not write the folder");
    if (error == EPERM)
        return QStringLiteral("the folder takes no new entry");
    return QStringLiteral("the drive refuses a new folder there: ") + systemReason(error);
}

// The same for a later step of the staging, refused with `error` (0: none
// known) or for `reason`.
QString stagingRefusal(int error, const QString &reason = {})
{
    return QStringLiteral("the drive refuses to stage its replacement: ")
           + (error != 0 ? systemReason(error) : reason);
}

// Fails the save whose open of `name` in the folder open at `folder`, to
// write the file judged as `judged` (none: no file was there) in place, was
// refused with `error`, naming why where it can tell.
[[noreturn]] void failOpening(int folder, const QByteArray &name, const std::optional<struct stat> &judged,
                              int error, const QString &shownPath)
{
    struct stat info {};
    if (error == ENXIO && ::fstatat(folder, name.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0
        && S_ISFIFO(info.st_mode))
        failAt(QStringLiteral("cannot write"), shownPath, QStringLiteral("no program is reading from the named pipe"));
    // A link now stands where the file was (in a shared folder, the system's
    // guard refuses another user's link with EACCES), or the system's guard
    // refuses the file judged.
    if (judged && (error == ELOOP || error == EACCES)) {
        struct stat now {};
        if (error == ELOOP)
            replacedInPlace(shownPath);
        // A name that cannot even be looked up (the folder's owner took the
        // right to search it) tells nothing of a replacement: the lookup's
        // own reason is the save's.
        if (::fstatat(folder, name.constData(), &now, AT_SYMLINK_NOFOLLOW) != 0) {
            const int looked = errno;
            if (looked != ENOENT)
                failAt(QStringLiteral("cannot write"), shownPath, looked);
            replacedInPlace(shownPath);
        }
        if (!sameFile(now, *judged))
            replacedInPlace(shownPath);
        struct stat folderInfo {};
        if (::fstat(folder, &folderInfo) == 0)
            refuseWhereTheSystemGuards(folderInfo, now, shownPath);
    }
    failAt(QStringLiteral("cannot write"), shownPath, error);
}

// Whether the file open as `info` may be one that an open with O_CREAT made
// just now: this process's, empty, with one name. Nobody else can make a file
// this process's own.
bool mayBeMadeByThisOpen(const struct stat &info)
{
    return S_ISREG(info.st_mode) && info.st_uid == ::geteuid() && info.st_nlink == 1 && info.st_size == 0;
}

// How a drive takes the mode of a file made on it.
enum class ModeKeeping {
    Kept,           // shows and keeps a mode set, as a local disk does
    Refused,        // shows modes as they are, but refuses to change them (an SFTP server refusing setstat)
    ShownOtherwise, // shows rights a file was not given (bindfs --perms, a GVfs FTP share)
};

// How the drive of the staging file open at `descriptor`, made with
// kPrivateMode, takes modes. It is given that mode again: a drive that refuses
// even that refuses every change; one that still shows other rights shows
// other modes than it keeps; one that shows it then keeps a mode set, even
// where it gives new files modes of its own. Throws FileError naming
// `shownPath` where the call fails otherwise.
ModeKeeping modeKeeping(int descriptor, const QString &shownPath)
{
    bool refused = false;
    if (!mayMakeAttributeCall(testing::AttributeCall::ChangeMode) || ::fchmod(descriptor, kPrivateMode) != 0) {
        const int error = errno;
        if (!isRefusal(error))
            failAt(QStringLiteral("cannot write"), shownPath, error);
        refused = true;
    }
    struct stat shown {};
    if (::fstat(descriptor, &shown) != 0)
        failAt(QStringLiteral("cannot write"), shownPath, errno);
    if ((shown.st_mode & 0777 & ~kPrivateMode) != 0)
        return ModeKeeping::ShownOtherwise;
    return refused ? ModeKeeping::Refused : ModeKeeping::Kept;
}

} // namespace

void testing::setSaveMomentHook(std::function<void(SaveMoment)> hook)
{
    momentHook() = std::move(hook);
}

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

bool noRoomLeft(int error)
{
    return error == ENOSPC || error == EDQUOT;
}

bool sameFile(const struct stat &one, const struct stat &other)
{
    return one.st_dev == other.st_dev && one.st_ino == other.st_ino
           && (one.st_mode & S_IFMT) == (other.st_mode & S_IFMT);
}

QString descriptorPath(int descriptor)
{
    return QStringLiteral("/proc/self/fd/") + sheetgrid::intText(descriptor);
}

PrivateFolder::PrivateFolder(const QString &shownPath)
{
    // Qt names no folder for a TMPDIR that is not there; the system's default
    // then serves, as it does for the .xlsx library.
    const QString named = QDir::tempPath();
    m_base = named.isEmpty() ? QStringLiteral("/tmp") : named;
    const auto fail = [&](int error) {
        failAt(QStringLiteral("cannot write"), shownPath,
               QStringLiteral("cannot create a folder in ") + QDir::toNativeSeparators(m_base) + QStringLiteral(": ")
                   + systemReason(error),
               error);
    };
    QByteArray pattern = nativePath(QDir(m_base).filePath(QLatin1String(kStem) + QStringLiteral("XXXXXX")));
    if (::mkdtemp(pattern.data()) == nullptr) // made 0700, less what the umask takes
        fail(errno);
    m_path = QFile::decodeName(pattern);
    // A umask without the owner's rights would leave a folder in which
    // nothing can be made and that cannot be emptied. They are given back
    // through a descriptor of the folder made, as a path only: without the
    // owner's right to read, it cannot be opened otherwise.
    const Descriptor made(::open(pattern.constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat info {};
    if (made.isOpen() && ::fstat(made.get(), &info) == 0 && info.st_uid == ::geteuid()
        && ownerRightsOnly(info.st_mode) && !addOwnerRights(made.get(), kPrivateFolderMode))
        fail(errno); // the destructor removes it, empty
}

PrivateFolder::~PrivateFolder()
{
    const std::filesystem::path path(nativePath(m_path).toStdString());
    std::error_code failed;
    std::filesystem::remove_all(path, failed);
    // One that cannot be listed (its owner's right to read taken by a umask,
    // no descriptor left) goes by name: the one file newFile() makes, then
    // the folder, where that leaves it empty.
    if (failed) {
        ::unlink((path / kStagingName).c_str());
        ::rmdir(path.c_str());
    }
}

Descriptor PrivateFolder::newFile(const QString &shownPath) const
{
    const QByteArray name = nativePath(QDir(m_path).filePath(QLatin1String(kStagingName)));
    Descriptor file(::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kPrivateMode));
    if (!file.isOpen())
        failAt(QStringLiteral("cannot write"), shownPath, errno);
    // Writers open it again by name, which its mode must allow whatever the umask.
    (void)addOwnerRights(file.get(), kPrivateMode);
    return file;
}

SaveFile::SaveFile(SaveTarget target, Descriptor file)
    : m_file(std::move(file)), m_folder(std::move(target.folder)), m_targetName(std::move(target.name))
{
}

SaveFile::~SaveFile()
{
    discardStaging();
}

void SaveFile::discardStaging()
{
    if (!m_stagingFolder.isOpen())
        return;
    // Closed first: NFS and FUSE keep a file removed while open as a hidden
    // file in its folder, which could then not be removed.
    m_file.reset();
    // Nobody else can change a name in the private folder: this is the file
    // the save made, unless it took the target's place.
    if (m_stagingFileMade && !m_placed)
        ::unlinkat(m_stagingFolder.get(), kStagingName, 0);
    removeStagingFolder();
}

SaveFile SaveFile::open(SaveTarget target, const QString &shownPath)
{
    // Decided before anything is written: which targets are written in place.
    struct stat folderInfo {};
    if (::fstat(target.folder.get(), &folderInfo) != 0)
        failAt(QStringLiteral("cannot write"), shownPath, errno);
    std::optional<struct stat> judged;
    struct stat targetInfo {};
    if (::fstatat(target.folder.get(), target.name.constData(), &targetInfo, AT_SYMLINK_NOFOLLOW) == 0)
        judged = targetInfo;
    else if (errno != ENOENT)
        failAt(QStringLiteral("cannot write"), shownPath, errno);
    const bool stickyForbids = judged && stickyBitForbidsReplacing(folderInfo, *judged);
    const bool inPlace = judged
                         && (!S_ISREG(judged->st_mode) || stickyForbids
                             || (judged->st_nlink > 1 && !othersMayChangeNames(folderInfo)));
    // A replacement goes no further than a plain write: where the system's
    // guard would refuse a plain write's open of the file there, so is the
    // save. An open in place meets the guard itself.
    if (judged && !inPlace)
        refuseWhereTheSystemGuards(folderInfo, *judged, shownPath);
    bool plainCreate = false;
    if (!inPlace) {
        QString whyNotStaged;
        if (std::optional<SaveFile> file = staged(target, judged, &plainCreate, &whyNotStaged, shownPath))
            return std::move(*file);
        // Only a folder that refuses names leaves no plain create.
        refuseLinkedInPlace(target.folder.get(), folderInfo, target.name, judged, whyNotStaged, !plainCreate,
                            shownPath);
    } else if (stickyForbids) {
        // Everyone who may write a folder with the sticky bit may still make
        // names in it, links included. Where this user may not write it at
        // all (a folder of a group they are not in), that is the first reason.
        const int error = ::faccessat(target.folder.get(), ".", W_OK | X_OK, AT_EACCESS) == 0 ? 0 : errno;
        const bool refused = refusesNames(error);
        refuseLinkedInPlace(target.folder.get(), folderInfo, target.name, judged,
                            refused ? folderRefusal(error)
                                    : QStringLiteral("the folder's sticky bit lets only the file's owner or the "
                                                     "folder's owner replace it"),
                            refused, shownPath);
    }
    reach(testing::SaveMoment::InPlaceJudged);
    return SaveFile::inPlace(std::move(target), judged, plainCreate, shownPath);
}

std::optional<SaveFile> SaveFile::staged(SaveTarget &target, const std::optional<struct stat> &judged,
                                         bool *plainCreate, QString *whyNotStaged, const QString &shownPath)
{
    const int folder = target.folder.get();
    const bool replacing = bool(judged);
    QByteArray stagingName;
    for (int attempt = 0;; ++attempt) {
        stagingName = kStem + randomLetters(6);
        if (::mkdirat(folder, stagingName.constData(), kPrivateFolderMode) == 0)
            break;
        const int error = errno;
        // Only a name already taken is worth another try.
        if (error == EEXIST && attempt < 99)
            continue;
        if (error == EEXIST)
            failAt(QStringLiteral("cannot write"), shownPath, error);
        // A drive may keep the entry it refused to make (fusefat, on a full
        // FAT volume).
        removeEmptyFolderLeft(folder, stagingName);
        failWhereOutOfRoom(error, replacing, shownPath);
        // A folder that refuses new entries (one the user may not write, an
        // immutable one) gets its new file made private, then given what a
        // new file there gets; any other refusal (a GVfs FTP share whose
        // server makes no folder answers EIO, a read-only folder) gets a
        // plain write.
        *plainCreate = !refusesNames(error);
        *whyNotStaged = folderRefusal(error);
        return std::nullopt;
    }
    reach(testing::SaveMoment::StagingFolderMade);

    // Whoever may write the target's folder may have put something of theirs
    // under the new folder's name by now, even a folder of this user's. It is
    // used only where it is exactly the folder made: nobody else may change
    // names in that. Anything else stays as it is, nothing in it or about it
    // changed, and so does the folder made, wherever it was put. That is the
    // one refusal here; any other failure before the target is touched only
    // means that the drive takes no staging: what the save made goes, and the
    // target is written in place, as a plain write writes it.
    bool replacedByAnother = false;
    const auto replaced = [&] {
        replacedByAnother = true;
        failAt(QStringLiteral("cannot write"), shownPath,
               QStringLiteral("the folder ") + QFile::decodeName(stagingName)
                   + QStringLiteral(" that the save made there was replaced by another"));
    };
    const Descriptor named(::openat(folder, stagingName.constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!named.isOpen()) {
        const int error = errno;
        if (error == ENOENT || error == ELOOP || error == ENOTDIR)
            replaced();
        if (outOfRoom(error))
            removeEmptyFolderLeft(folder, stagingName);
        failWhereOutOfRoom(error, replacing, shownPath);
        *plainCreate = true;
        *whyNotStaged = stagingRefusal(error);
        return std::nullopt;
    }
    std::optional<SaveFile> file;
    // What the save made goes: the staging file and folder.
    const auto discardMade = [&] {
        if (file)
            file->discardStaging();
        else
            removeFolderMadeHere(folder, stagingName, named.get());
    };
    // The target is written as a plain write writes it, since the drive takes
    // no staging (`why`): what the save made goes, the target's folder and
    // name return to `target`.
    const auto writeInPlace = [&](const QString &why) {
        *plainCreate = true;
        *whyNotStaged = why;
        discardMade();
        if (file)
            target = SaveTarget{std::move(file->m_folder), std::move(file->m_targetName)};
        return std::nullopt;
    };
    // A step refused with `error` (inside the try below): for lack of room
    // the save fails, and what it made goes; otherwise the drive takes no
    // staging.
    const auto refusedStep = [&](int error) {
        failWhereOutOfRoom(error, replacing, shownPath);
        return writeInPlace(stagingRefusal(error));
    };
    try {
        Descriptor staging = openForListing(named.get());
        // The folder's mode as found, where the owner's rights had to be given
        // back to it: it gets that mode again if it is not the folder made.
        std::optional<mode_t> foundMode;
        if (!staging.isOpen()) {
            int error = errno;
            failWhereOutOfRoom(error, replacing, shownPath);
            if (!ownedAsOwnFiles(folder, named.get(), shownPath))
                replaced();
            // A umask that takes the owner's right to read makes a folder its
            // owner may not list. That right is given back through the folder
            // held open, whatever stands under its name by now, where it shows
            // no rights beyond its owner's, as made (not where it shows them
            // already: a mount that shows it as another's).
            struct stat info {};
            if (error == EACCES && ::fstat(named.get(), &info) == 0 && ownerRightsOnly(info.st_mode)
                && (info.st_mode & kPrivateFolderMode) != kPrivateFolderMode
                && addOwnerRights(named.get(), kPrivateFolderMode)) {
                foundMode = info.st_mode & 07777;
                staging = openForListing(named.get());
                error = errno;
            }
            if (!staging.isOpen()) {
                if (foundMode)
                    (void)setMode(named.get(), *foundMode);
                failWhereOutOfRoom(error, replacing, shownPath);
                // A folder of this user's that they may not list: a mount that
                // shows it as another's, or one whose rights cannot be given
                // back (no /proc, say). Nothing can be staged there.
                removeOwnFolder(folder, stagingName, named.get());
                *plainCreate = true;
                *whyNotStaged = stagingRefusal(error);
                return std::nullopt;
            }
        }
        if (!isFolderJustMade(folder, staging.get(), shownPath)) {
            if (foundMode)
                (void)setMode(named.get(), *foundMode);
            replaced();
        }

        file.emplace(SaveFile(std::move(target), Descriptor()));
        file->m_judged = judged;
        file->m_stagingFolderName = stagingName;
        file->m_stagingFolder = std::move(staging); // from here on removed as the object goes
        const int privateFolder = file->m_stagingFolder.get();
        // A umask without the owner's rights would leave a folder in which
        // nothing can be made.
        if (!addOwnerRights(privateFolder, kPrivateFolderMode))
            return refusedStep(errno);
        file->makeStagingFile(kPrivateMode, shownPath);
        if (!addOwnerRights(file->m_file.get(), kPrivateMode))
            return refusedStep(errno);
        // Where it shows already what the saved file must (a filesystem that
        // shows every file alike), nothing is to change once it is complete.
        // Where modes are kept, a private file never shows a target's wider
        // rights, so it stays private until then.
        if (file->showsWhatTheSavedFileMust(bool(judged), shownPath)) {
            reach(testing::SaveMoment::StagingFileMade);
            return file;
        }
        const ModeKeeping keeping = modeKeeping(file->m_file.get(), shownPath);
        // A drive that refuses every change gets the mode at the file's
        // making, as a plain create gives it; the private folder keeps the
        // file private meanwhile. One that shows other modes than it keeps
        // would write a mode set there through to the file underneath as
        // shown, wider than the one replaced: the file keeps its private mode.
        if (keeping == ModeKeeping::Refused)
            file->makeStagingFileAgain(judged ? mode_t(judged->st_mode & 0777) : kNewFileMode, shownPath);
        if (keeping != ModeKeeping::Kept && !file->ownedAsTheSavedFileMust(judged))
            return writeInPlace(QStringLiteral("the drive cannot give a new file there the file's owner and group"));
        file->m_setNothing = keeping == ModeKeeping::ShownOtherwise;
        reach(testing::SaveMoment::StagingFileMade);
        return file;
    } catch (const FileError &failed) {
        if (replacedByAnother)
            throw;
        if (outOfRoom(failed.systemError())) {
            discardMade();
            failStaged(failed.systemError(), replacing, shownPath);
        }
        return writeInPlace(stagingRefusal(failed.systemError(), failed.reason()));
    }
}

bool SaveFile::ownedAsTheSavedFileMust(const std::optional<struct stat> &judged) const
{
    // A new file there is made by this process, as the staging file is.
    if (!judged)
        return true;
    const auto alike = [&] {
        struct stat made {};
        return ::fstat(m_file.get(), &made) == 0 && made.st_uid == judged->st_uid && made.st_gid == judged->st_gid;
    };
    return alike()
           || (mayMakeAttributeCall(testing::AttributeCall::ChangeOwner)
               && ::fchown(m_file.get(), judged->st_uid, judged->st_gid) == 0 && alike());
}

void SaveFile::makeStagingFile(mode_t mode, const QString &shownPath)
{
    m_file = Descriptor(::openat(m_stagingFolder.get(), kStagingName, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
    if (!m_file.isOpen())
        failAt(QStringLiteral("cannot write"), shownPath, errno);
    m_stagingFileMade = true;
}

void SaveFile::makeStagingFileAgain(mode_t mode, const QString &shownPath)
{
    // Closed before it goes: FUSE keeps a file removed while open as a hidden file.
    m_file.reset();
    if (::unlinkat(m_stagingFolder.get(), kStagingName, 0) != 0)
        failAt(QStringLiteral("cannot write"), shownPath, errno);
    m_stagingFileMade = false;
    makeStagingFile(mode, shownPath);
}

SaveFile SaveFile::inPlace(SaveTarget target, const std::optional<struct stat> &judged, bool plainCreate,
                           const QString &shownPath)
{
    // A link there now was put in the target's place meanwhile and is not
    // followed. Not blocking: a named pipe that no program reads from would
    // otherwise hold the save, and the window, for ever. Not emptied yet: a
    // save that fails before writing leaves it as it was.
    const int folder = target.folder.get();
    const char *name = target.name.constData();
    Descriptor file;
    if (judged) {
        // Opened as a plain write opens it, one that may create, with the
        // mode of a plain create: the system's guard against files planted in
        // shared folders (fs.protected_regular, fs.protected_fifos) applies
        // only to such opens.
        constexpr int kFlags = O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW;
        file = Descriptor(::openat(folder, name, kFlags | O_NONBLOCK, kNewFileMode));
        // A file under another program's lease refuses an open that may not
        // wait; it is opened as any program opens it, once the lease is broken.
        if (!file.isOpen() && errno == EWOULDBLOCK)
            file = Descriptor(::openat(folder, name, kFlags, kNewFileMode));
        // A drive that opens a file for writing only to empty it (gvfsd-fuse)
        // gets it opened as a plain write opens it, with O_TRUNC, once every
        // byte to write is ready.
        if (!file.isOpen() && errno == EOPNOTSUPP && S_ISREG(judged->st_mode)) {
            SaveFile saved(std::move(target), Descriptor());
            saved.m_judged = judged;
            saved.m_asPlainWrite = plainCreate;
            saved.m_emptyFirst = true;
            return saved;
        }
    } else {
        // Where a staging file could not be given its mode, neither could
        // this one: it is made as a plain create makes it.
        file = Descriptor(::openat(folder, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                                   plainCreate ? kNewFileMode : kPrivateMode));
    }
    if (!file.isOpen())
        failOpening(folder, target.name, judged, errno, shownPath);
    struct stat info {};
    if (::fstat(file.get(), &info) != 0)
        failAt(QStringLiteral("cannot write"), shownPath, errno);
    // Whoever may change names in the folder (in a shared one, the file's
    // owner) may have put another file under the name since it was judged,
    // even a hard link to a file of this user's. Where they removed it, the
    // open made a new one, which is written as a plain write writes it: a
    // mount that shows a file made in a removed one's place under its number
    // (sshfs, bindfs) cannot tell the two apart either.
    if (judged && !sameFile(info, *judged) && !mayBeMadeByThisOpen(info))
        replacedInPlace(shownPath);
    // From here on writes wait for a slow reader, as they would have anyway.
    const int flags = ::fcntl(file.get(), F_GETFL);
    if (flags < 0 || ::fcntl(file.get(), F_SETFL, flags & ~O_NONBLOCK) != 0)
        failAt(QStringLiteral("cannot write"), shownPath, errno);
    SaveFile saved(std::move(target), std::move(file));
    saved.m_judged = judged;
    saved.m_created = !judged && !plainCreate;
    saved.m_asPlainWrite = plainCreate;
    saved.m_emptyFirst = judged && S_ISREG(info.st_mode);
    return saved;
}

void SaveFile::emptyOnce(const QString &shownPath)
{
    if (!m_emptyFirst)
        return;
    m_emptyFirst = false;
    if (!m_file.isOpen()) {
        openEmptied(shownPath);
    } else if (::ftruncate(m_file.get(), 0) != 0) {
        const int error = errno;
        if (!isRefusal(error))
            failAt(QStringLiteral("cannot write"), shownPath, error);
        openEmptied(shownPath);
    }
    m_emptied = true;
    struct stat info {};
    if (::fstat(m_file.get(), &info) != 0)
        failAt(QStringLiteral("cannot write"), shownPath, errno);
    if (info.st_size != 0)
        failAt(QStringLiteral("cannot write"), shownPath,
               QStringLiteral("the drive did not empty the file, so nothing was written into it"));
}

void SaveFile::openEmptied(const QString &shownPath)
{
    // A drive that refuses to truncate an open file (an SFTP server that
    // refuses attribute changes refuses it as one, behind sshfs), or to open
    // one for writing without emptying it (gvfsd-fuse), empties it on an
    // open, as a plain write's open empties it: the file is opened so, by
    // its name, once every byte to write is ready. Whatever stands under the
    // name then is emptied, as a plain write would empty it; it is written
    // only where it is the file held (or judged, where none is held), or one
    // this open made.
    struct stat held {};
    if (!m_file.isOpen())
        held = m_judged.value();
    else if (::fstat(m_file.get(), &held) != 0)
        failAt(QStringLiteral("cannot write"), shownPath, errno);
    Descriptor emptied(::openat(m_folder.get(), m_targetName.constData(),
                                O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, kNewFileMode));
    if (!emptied.isOpen())
        failOpening(m_folder.get(), m_targetName, held, errno, shownPath);
    struct stat info {};
    if (::fstat(emptied.get(), &info) != 0)
        failAt(QStringLiteral("cannot write"), shownPath, errno);
    if (!sameFile(info, held) && !mayBeMadeByThisOpen(info))
        replacedInPlace(shownPath);
    m_file = std::move(emptied);
}

void SaveFile::cutToWhatWasWritten(const QString &shownPath)
{
    if (!m_emptied)
        return;
    // A drive that answers the truncation without making it may show the
    // file empty until it is written through the descriptor opened before
    // (fusefat): the old file's end then follows what was written.
    struct stat info {};
    if (::fstat(m_file.get(), &info) != 0)
        failAt(QStringLiteral("cannot write"), shownPath, errno);
    if (info.st_size <= m_written)
        return;
    if (::ftruncate(m_file.get(), m_written) != 0 || ::fstat(m_file.get(), &info) != 0 || info.st_size != m_written)
        failAt(QStringLiteral("cannot write"), shownPath,
               QStringLiteral("the drive did not empty the file, and the end of the old file follows what was "
                              "written"));
}

void SaveFile::write(const QByteArray &bytes, const QString &shownPath)
{
    // Kept for a staged save whose file cannot take the target's place: the
    // bytes then go into the target itself. Appended to a null array, they
    // are shared, not copied.
    m_content += bytes;
    const char *data = bytes.constData();
    qint64 size = bytes.size();
    if (size > 0)
        emptyOnce(shownPath);
    while (size > 0) {
        const ssize_t written = ::write(m_file.get(), data, std::size_t(size));
        if (written < 0 && errno == EINTR)
            continue;
        // A write past a full disk, the file size limit or into a pipe whose
        // reader has gone names the reason.
        if (written <= 0) {
            const int error = written < 0 ? errno : EIO;
            if (isStaged())
                failStaged(error, bool(m_judged), shownPath);
            failAt(QStringLiteral("cannot write"), shownPath, error);
        }
        data += written;
        size -= written;
        m_written += written;
    }
}

void SaveFile::closeFile(const QString &shownPath)
{
    closeReporting(m_file.release(), shownPath);
}

bool SaveFile::showsWhatTheSavedFileMust(bool replacing, const QString &shownPath) const
{
    if (replacing)
        return showsAttributesOf(m_file.get(), m_folder.get(), m_targetName);
    // A new file in the private folder is what a new file in the target's
    // folder is (see giveNewFileAttributes).
    const Descriptor probe = newFileProbe(m_stagingFolder.get(), kNewFileMode, shownPath);
    return showsNewFileAttributes(m_file.get(), probe.get());
}

void SaveFile::giveNewFileAttributes(const QString &shownPath)
{
    // A folder made in the target's folder has its default ACL and, where it
    // has the set-group-ID bit, its group: a new file in it is what a new
    // file in the target's folder is.
    const Descriptor probe =
        newFileProbe(m_stagingFolder.isOpen() ? m_stagingFolder.get() : m_folder.get(), kNewFileMode, shownPath);
    takeNewFileAttributes(m_file.get(), probe.get(), shownPath);
}

void SaveFile::removeStagingFolder()
{
    removeOwnFolder(m_folder.get(), m_stagingFolderName, m_stagingFolder.get());
    m_stagingFolder.reset();
}

void SaveFile::complete(const QString &shownPath)
{
    if (!m_stagingFolder.isOpen()) {
        emptyOnce(shownPath); // nothing was written
        cutToWhatWasWritten(shownPath);
        if (m_created)
            giveNewFileAttributes(shownPath);
        else if (!m_asPlainWrite)
            dropSetIdBits(m_file.get());
        closeFile(shownPath);
        return;
    }
    if (!m_setNothing && !keepAttributesOf(m_file.get(), m_folder.get(), m_targetName, shownPath))
        giveNewFileAttributes(shownPath);
    // On the disk before it replaces the old file, which a crash would otherwise leave empty.
    if (::fsync(m_file.get()) != 0 && errno != EINVAL && errno != EROFS)
        failStaged(errno, bool(m_judged), shownPath);
    // Closed while the old file is still in place: a failed write reported
    // here (some filesystems report one only here) leaves it as it was.
    if (::close(m_file.release()) != 0 && errno != EINTR)
        failStaged(errno, bool(m_judged), shownPath);
    // Nobody else can put anything under the staging name, so the file that
    // takes the target's place is the one written, and the save succeeds
    // exactly when it does. What becomes of it afterwards (a program that
    // moves every new file away, another save of the same file) is no
    // business of this one.
    if (::renameat(m_stagingFolder.get(), kStagingName, m_folder.get(), m_targetName.constData()) != 0) {
        const int error = errno;
        // The target is as it was. A drive without room for the replacement
        // (one that copies on rename) fails the save; what the save made
        // goes as the object does.
        failWhereOutOfRoom(error, bool(m_judged), shownPath);
        // The drive refuses this replacement (an SFTP server, another user's
        // file in a folder of theirs with the sticky bit). What the save
        // made goes, and the bytes are written into the target itself, as a
        // plain write writes them, where the save would write it in place.
        struct stat folderInfo {};
        if (::fstat(m_folder.get(), &folderInfo) != 0)
            failAt(QStringLiteral("cannot write"), shownPath, errno);
        refuseLinkedInPlace(m_folder.get(), folderInfo, m_targetName, m_judged,
                            QStringLiteral("the drive refuses to replace it: ") + systemReason(error), false,
                            shownPath);
        discardStaging();
        reach(testing::SaveMoment::InPlaceJudged);
        SaveFile file = inPlace(SaveTarget{std::move(m_folder), std::move(m_targetName)}, m_judged, true, shownPath);
        file.write(m_content, shownPath);
        file.complete(shownPath);
        return;
    }
    m_placed = true;
    removeStagingFolder();
}

} // namespace tablefile
