// The attributes a saved file gets (see fileattributes.h).

#include "sheetgrid/fileattributes.h"

#include "sheetgrid/savefiles.h"
#include "sheetgrid/tablefile.h"

#include <QByteArray>
#include <QFile>

#include <cerrno>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace tablefile {

namespace {

using testing::AttributeCall;

// The access ACL as the kernel keeps it in this attribute: a version word,
// then entries of a tag, permission bits and an id, all little-endian.
constexpr char kAccessAcl[] = "system.posix_acl_access";
constexpr qsizetype kAclHeaderBytes = 4;
constexpr qsizetype kAclEntryBytes = 8;
constexpr std::uint16_t kAclOwner = 0x01;
constexpr std::uint16_t kAclFileGroup = 0x04; // the entry of the file's own group
constexpr std::uint16_t kAclMask = 0x10;
constexpr std::uint16_t kAclOther = 0x20;

constexpr mode_t kSetIdBits = S_ISUID | S_ISGID;
constexpr mode_t kGroupBits = S_IRWXG;
constexpr mode_t kSpecialBits = S_ISUID | S_ISGID | S_ISVTX;

std::function<int(AttributeCall)> &faultHook()
{
    static std::function<int(AttributeCall)> hook;
    return hook;
}

std::uint16_t readLittle16(const char *at)
{
    return std::uint16_t(std::uint8_t(at[0]) | std::uint8_t(at[1]) << 8);
}

std::uint32_t readLittle32(const char *at)
{
    return std::uint32_t(readLittle16(at)) | std::uint32_t(readLittle16(at + 2)) << 16;
}

// A file's access ACL as read.
struct AclRead
{
    bool known = false;           // else it could not be read
    std::optional<QByteArray> acl; // none: the file has none, or its filesystem keeps none
    int error = 0;                // why it could not be read
};

AclRead readAcl(const std::function<ssize_t(void *value, std::size_t size)> &get)
{
    const auto absentOrUnknown = [] {
        const int error = errno;
        return error == ENODATA || error == ENOTSUP ? AclRead{true, std::nullopt, 0}
                                                    : AclRead{false, std::nullopt, error};
    };
    for (int attempt = 0; attempt < 3; ++attempt) { // it may grow between the two calls
        const ssize_t size = get(nullptr, 0);
        if (size < 0)
            return absentOrUnknown();
        QByteArray value(qsizetype(size), '\0');
        const ssize_t read = get(value.data(), std::size_t(value.size()));
        if (read >= 0) {
            value.truncate(qsizetype(read));
            return {true, value, 0};
        }
        if (errno != ERANGE)
            return absentOrUnknown();
    }
    return {false, std::nullopt, ERANGE};
}

AclRead aclOf(int descriptor)
{
    return readAcl([descriptor](void *value, std::size_t size) {
        return ::fgetxattr(descriptor, kAccessAcl, value, size);
    });
}

// The ACL of the file open at `old` as a path only, found as `name` in the
// folder open at `folder`: read through a descriptor opened for reading and
// known by its device and inode to be that file, which needs no /proc; where
// the file may not be read (or its name leads elsewhere by now), through its
// name in /proc.
AclRead replacedFileAcl(int folder, const QByteArray &name, int old, const struct stat &info)
{
    int error = 0; // why the file could not be opened for reading
    if (mayMakeAttributeCall(AttributeCall::OpenOldFile)) {
        // Not blocking and not taking a terminal: what opens is looked at before any byte is read.
        const Descriptor reading(
            ::openat(folder, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        struct stat opened {};
        if (!reading.isOpen())
            error = errno;
        else if (::fstat(reading.get(), &opened) == 0 && sameFile(opened, info))
            return aclOf(reading.get());
    } else {
        error = errno;
    }
    if (!mayMakeAttributeCall(AttributeCall::ReadAclByName))
        return {false, std::nullopt, error != 0 ? error : errno};
    const QByteArray path = QFile::encodeName(descriptorPath(old));
    AclRead read = readAcl([&path](void *value, std::size_t size) {
        return ::getxattr(path.constData(), kAccessAcl, value, size);
    });
    if (!read.known && error != 0)
        read.error = error; // why the plain way failed says more than a missing /proc
    return read;
}

// The regular file a saved file is to replace, as it stands now.
struct ReplacedFile
{
    struct stat info;
    AclRead acl;
};

// The file `name` in the folder open at `folder`: its mode, owner and ACL
// all of the one file that has the name now, found in the folder the save
// holds open, whatever becomes of the names on the way there. None where it
// is no regular file (not there, or not there any more).
std::optional<ReplacedFile> replacedFile(int folder, const QByteArray &name)
{
    const Descriptor old(::openat(folder, name.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    struct stat info {};
    if (!old.isOpen() || ::fstat(old.get(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    return ReplacedFile{info, replacedFileAcl(folder, name, old.get(), info)};
}

// What a file's mode and access ACL give.
struct FileAccess
{
    mode_t mode = 0;
    std::optional<QByteArray> acl;
};

// Who may do what under a FileAccess: the rights of the owner, the file's
// group and others, and those of named users and groups (limited by the
// mask), keyed by tag and id.
struct Rights
{
    mode_t special = 0;
    mode_t owner = 0;
    mode_t group = 0;
    mode_t other = 0;
    std::map<std::pair<std::uint16_t, std::uint32_t>, mode_t> named;
};

Rights rightsOf(const FileAccess &access)
{
    Rights rights{access.mode & kSpecialBits, access.mode >> 6 & 07, access.mode >> 3 & 07, access.mode & 07, {}};
    if (!access.acl)
        return rights;
    mode_t mask = 07;
    const QByteArray &acl = *access.acl;
    for (qsizetype at = kAclHeaderBytes; at + kAclEntryBytes <= acl.size(); at += kAclEntryBytes) {
        const std::uint16_t tag = readLittle16(acl.constData() + at);
        const mode_t entry = readLittle16(acl.constData() + at + 2) & 07;
        switch (tag) {
        case kAclOwner:
            rights.owner = entry;
            break;
        case kAclFileGroup:
            rights.group = entry;
            break;
        case kAclMask:
            mask = entry;
            break;
        case kAclOther:
            rights.other = entry;
            break;
        default: // a named user or group
            rights.named[{tag, readLittle32(acl.constData() + at + 4)}] = entry;
        }
    }
    rights.group &= mask;
    for (auto &entry : rights.named)
        entry.second &= mask;
    return rights;
}

bool within(mode_t given, mode_t allowed)
{
    return (given & ~allowed) == 0;
}

// Whether `actual` gives nobody anything that `wanted` does not. A named
// user or group that `wanted` does not name is held to what it gives others.
bool givesNoMore(const FileAccess &actual, const FileAccess &wanted)
{
    const Rights has = rightsOf(actual);
    const Rights may = rightsOf(wanted);
    if (!within(has.special, may.special) || !within(has.owner, may.owner) || !within(has.group, may.group)
        || !within(has.other, may.other))
        return false;
    for (const auto &[who, rights] : has.named) {
        const auto named = may.named.find(who);
        if (!within(rights, named != may.named.end() ? named->second : may.other))
            return false;
    }
    return true;
}

// `acl` with the file group's entry giving nothing; the entries of named
// users and groups give what they gave.
QByteArray withoutFileGroupRights(QByteArray acl)
{
    for (qsizetype at = kAclHeaderBytes; at + kAclEntryBytes <= acl.size(); at += kAclEntryBytes)
        if (readLittle16(acl.constData() + at) == kAclFileGroup) {
            acl[at + 2] = '\0';
            acl[at + 3] = '\0';
        }
    return acl;
}

// The file open at `descriptor` gets `wanted`, changing only what differs:
// an ACL it does not have is not removed, a mode it has is not set again.
// The mode goes first, then the ACL, which sets the group's bits to its
// mask. Calls the filesystem refuses (an ACL on one that keeps none, a
// change of another owner's file) fail nothing as long as the file then
// gives nobody more than `wanted`; where it would, the save fails, and
// `model` names whose access it was to get.
void giveAccess(int descriptor, const FileAccess &wanted, const QString &model, const QString &shownPath)
{
    int refused = 0;
    const auto made = [&refused](bool done) {
        if (!done && refused == 0)
            refused = errno;
    };
    const AclRead present = aclOf(descriptor);
    if (!wanted.acl && (!present.known || present.acl))
        made(mayMakeAttributeCall(AttributeCall::RemoveAcl)
             && (::fremovexattr(descriptor, kAccessAcl) == 0 || errno == ENODATA || errno == ENOTSUP));
    struct stat info {};
    if (::fstat(descriptor, &info) != 0)
        failAt(QStringLiteral("cannot write"), shownPath, systemReason(errno));
    if ((info.st_mode & 07777) != wanted.mode)
        made(mayMakeAttributeCall(AttributeCall::ChangeMode) && ::fchmod(descriptor, wanted.mode) == 0);
    if (wanted.acl && (!present.known || present.acl != wanted.acl || (info.st_mode & 07777) != wanted.mode))
        made(mayMakeAttributeCall(AttributeCall::SetAcl)
             && ::fsetxattr(descriptor, kAccessAcl, wanted.acl->constData(), std::size_t(wanted.acl->size()), 0)
                    == 0);

    // What the file gives now, whatever the filesystem took of the above.
    const AclRead now = aclOf(descriptor);
    if (!now.known)
        failAt(QStringLiteral("cannot write"), shownPath,
               QStringLiteral("cannot read the ACL of the new file: ") + systemReason(now.error));
    if (::fstat(descriptor, &info) != 0)
        failAt(QStringLiteral("cannot write"), shownPath, systemReason(errno));
    if (!givesNoMore(FileAccess{mode_t(info.st_mode & 07777), now.acl}, wanted))
        failAt(QStringLiteral("cannot write"), shownPath,
               QStringLiteral("the new file would give more access than ") + model
                   + QStringLiteral(", and the filesystem does not let it give less: ")
                   + (refused != 0 ? systemReason(refused) : QStringLiteral("the change did not take")));
}

} // namespace

void testing::setAttributeFault(std::function<int(AttributeCall)> fault)
{
    faultHook() = std::move(fault);
}

bool mayMakeAttributeCall(AttributeCall call)
{
    const int error = faultHook() ? faultHook()(call) : 0;
    errno = error;
    return error == 0;
}

bool keepAttributesOf(int descriptor, int folder, const QByteArray &name, const QString &shownPath)
{
    const std::optional<ReplacedFile> replaced = replacedFile(folder, name);
    if (!replaced)
        return false;
    const struct stat &before = replaced->info;
    // Taking "no ACL" for "cannot tell" could give others what the old file did not.
    if (!replaced->acl.known)
        failAt(QStringLiteral("cannot write"), shownPath,
               QStringLiteral("cannot read the ACL of the file it replaces: ") + systemReason(replaced->acl.error));
    std::optional<QByteArray> acl = replaced->acl.acl;

    // An owner or group the user may not give (EPERM) fails nothing. Changing
    // them may clear the set-id bits, so the mode comes after.
    struct stat now {};
    if (::fstat(descriptor, &now) != 0)
        failAt(QStringLiteral("cannot write"), shownPath, systemReason(errno));
    if (now.st_uid != before.st_uid || now.st_gid != before.st_gid) {
        const bool both = mayMakeAttributeCall(AttributeCall::ChangeOwner)
                          && ::fchown(descriptor, before.st_uid, before.st_gid) == 0;
        if (!both && now.st_gid != before.st_gid && mayMakeAttributeCall(AttributeCall::ChangeOwner))
            (void)::fchown(descriptor, uid_t(-1), before.st_gid);
        if (::fstat(descriptor, &now) != 0)
            failAt(QStringLiteral("cannot write"), shownPath, systemReason(errno));
    }
    const bool groupKept = now.st_gid == before.st_gid;

    mode_t mode = before.st_mode & 07777 & ~kSetIdBits;
    if (acl) // until the ACL is set, the group's bits give what its entry gives
        mode = (mode & ~kGroupBits) | rightsOf(FileAccess{0, acl}).group << 3;
    if (!groupKept) {
        mode &= ~kGroupBits;
        if (acl)
            acl = withoutFileGroupRights(std::move(*acl));
    }
    giveAccess(descriptor, FileAccess{mode, acl}, QStringLiteral("the file it replaces"), shownPath);
    return true;
}

void takeNewFileAttributes(int descriptor, int probe, const QString &shownPath)
{
    struct stat made {};
    if (::fstat(probe, &made) != 0)
        failAt(QStringLiteral("cannot write"), shownPath, systemReason(errno));
    const AclRead acl = aclOf(probe);
    if (!acl.known)
        failAt(QStringLiteral("cannot write"), shownPath,
               QStringLiteral("cannot read the ACL of a new file there: ") + systemReason(acl.error));
    giveAccess(descriptor, FileAccess{mode_t(made.st_mode & 07777 & ~kSetIdBits), acl.acl},
               QStringLiteral("a new file there"), shownPath);
}

namespace {

// Whether the file open at `descriptor` shows the owner, group, mode (the
// set-ID bits aside) and access ACL of `model`, whose ACL was read as
// `modelAcl`.
bool showsAlike(int descriptor, const struct stat &model, const AclRead &modelAcl)
{
    struct stat info {};
    if (!modelAcl.known || ::fstat(descriptor, &info) != 0)
        return false;
    const AclRead acl = aclOf(descriptor);
    return acl.known && acl.acl == modelAcl.acl && info.st_uid == model.st_uid && info.st_gid == model.st_gid
           && (info.st_mode & 07777 & ~kSetIdBits) == (model.st_mode & 07777 & ~kSetIdBits);
}

} // namespace

bool showsAttributesOf(int descriptor, int folder, const QByteArray &name)
{
    const std::optional<ReplacedFile> replaced = replacedFile(folder, name);
    return replaced && showsAlike(descriptor, replaced->info, replaced->acl);
}

std::optional<bool> hasAccessAcl(int folder, const QByteArray &name, int held, const struct stat &info)
{
    const AclRead read = replacedFileAcl(folder, name, held, info);
    return read.known ? std::optional(read.acl.has_value()) : std::nullopt;
}

bool showsNewFileAttributes(int descriptor, int probe)
{
    struct stat made {};
    return ::fstat(probe, &made) == 0 && showsAlike(descriptor, made, aclOf(probe));
}

bool isRefusal(int error)
{
    return error == EPERM || error == EACCES || error == ENOSYS || error == EOPNOTSUPP || error == ENOTSUP;
}

void dropSetIdBits(int descriptor)
{
    struct stat info {};
    if (::fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & kSetIdBits) != 0)
        (void)::fchmod(descriptor, info.st_mode & 07777 & ~kSetIdBits);
}

} // namespace tablefile
