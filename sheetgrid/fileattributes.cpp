// The attributes a saved file gets (see fileattributes.h).

#include "sheetgrid/fileattributes.h"

#include "sheetgrid/savefiles.h"
#include "sheetgrid/tablefile.h"

#include <QByteArray>
#include <QFile>

#include <cerrno>
#include <cstdint>
#include <functional>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace tablefile {

namespace {

// The access ACL as the kernel keeps it in this attribute: a version word,
// then entries of a tag, permission bits and an id, all little-endian.
constexpr char kAccessAcl[] = "system.posix_acl_access";
constexpr qsizetype kAclHeaderBytes = 4;
constexpr qsizetype kAclEntryBytes = 8;
constexpr std::uint16_t kAclFileGroup = 0x04; // the entry of the file's own group
constexpr std::uint16_t kAclMask = 0x10;

constexpr mode_t kSetIdBits = S_ISUID | S_ISGID;
constexpr mode_t kGroupBits = S_IRWXG;

std::uint16_t readLittle16(const char *at)
{
    return std::uint16_t(std::uint8_t(at[0]) | std::uint8_t(at[1]) << 8);
}

// A file's access ACL; none where it has none, where the filesystem keeps
// none, or where it cannot be read.
std::optional<QByteArray> accessAcl(const std::function<ssize_t(void *value, std::size_t size)> &get)
{
    for (int attempt = 0; attempt < 3; ++attempt) { // it may grow between the two calls
        const ssize_t size = get(nullptr, 0);
        if (size < 0)
            return std::nullopt;
        QByteArray value(qsizetype(size), '\0');
        const ssize_t read = get(value.data(), std::size_t(value.size()));
        if (read >= 0) {
            value.truncate(qsizetype(read));
            return value;
        }
        if (errno != ERANGE)
            return std::nullopt;
    }
    return std::nullopt;
}

std::optional<QByteArray> accessAclOf(int descriptor)
{
    return accessAcl([descriptor](void *value, std::size_t size) {
        return ::fgetxattr(descriptor, kAccessAcl, value, size);
    });
}

// The permission bits of the entries with `tag`; none where there is no such entry.
std::optional<mode_t> entryRights(const QByteArray &acl, std::uint16_t tag)
{
    for (qsizetype at = kAclHeaderBytes; at + kAclEntryBytes <= acl.size(); at += kAclEntryBytes)
        if (readLittle16(acl.constData() + at) == tag)
            return mode_t(readLittle16(acl.constData() + at + 2) & 07);
    return std::nullopt;
}

// What the file's group may do under `acl`: its entry, limited by the mask.
mode_t fileGroupRights(const QByteArray &acl)
{
    const mode_t rights = entryRights(acl, kAclFileGroup).value_or(0);
    return rights & entryRights(acl, kAclMask).value_or(07);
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

// The file gets `acl`, or none. An ACL that cannot be set leaves the mode
// (set before, with no more rights than the ACL gives); one that cannot be
// removed fails the save, since it may give others rights.
void giveAcl(int descriptor, const std::optional<QByteArray> &acl, const QString &shownPath)
{
    if (acl) {
        (void)::fsetxattr(descriptor, kAccessAcl, acl->constData(), std::size_t(acl->size()), 0);
        return;
    }
    if (::fremovexattr(descriptor, kAccessAcl) != 0 && errno != ENODATA && errno != ENOTSUP)
        failAt(QStringLiteral("cannot write"), shownPath, systemReason(errno));
}

// The mode goes first, then the ACL, which sets the group's bits to its mask;
// a mode the filesystem does not keep fails nothing.
void giveModeAndAcl(int descriptor, mode_t mode, const std::optional<QByteArray> &acl, const QString &shownPath)
{
    if (!acl)
        giveAcl(descriptor, acl, shownPath);
    (void)::fchmod(descriptor, mode);
    if (acl)
        giveAcl(descriptor, acl, shownPath);
}

} // namespace

bool keepAttributesOf(int descriptor, int folder, const QByteArray &name, const QString &shownPath)
{
    // Mode, owner and ACL all of the one file that has the name now, found
    // in the folder the save holds open, whatever becomes of the names on
    // the way there.
    const Descriptor old(::openat(folder, name.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    struct stat before {};
    if (!old.isOpen() || ::fstat(old.get(), &before) != 0 || !S_ISREG(before.st_mode))
        return false;
    // A descriptor opened as a path gives its extended attributes only through its name in /proc.
    const QByteArray oldPath = QFile::encodeName(descriptorPath(old.get()));
    std::optional<QByteArray> acl = accessAcl([&oldPath](void *value, std::size_t size) {
        return ::getxattr(oldPath.constData(), kAccessAcl, value, size);
    });

    // An owner or group the user may not give (EPERM) fails nothing. Changing
    // them may clear the set-id bits, so the mode comes after.
    if (::fchown(descriptor, before.st_uid, before.st_gid) != 0)
        (void)::fchown(descriptor, uid_t(-1), before.st_gid);
    struct stat now {};
    const bool groupKept = ::fstat(descriptor, &now) == 0 && now.st_gid == before.st_gid;

    mode_t mode = before.st_mode & 07777 & ~kSetIdBits;
    if (acl) // until the ACL is set, the group's bits give what its entry gives
        mode = (mode & ~kGroupBits) | fileGroupRights(*acl) << 3;
    if (!groupKept) {
        mode &= ~kGroupBits;
        if (acl)
            acl = withoutFileGroupRights(std::move(*acl));
    }
    giveModeAndAcl(descriptor, mode, acl, shownPath);
    return true;
}

void takeNewFileAttributes(int descriptor, int probe, const QString &shownPath)
{
    struct stat made {};
    if (::fstat(probe, &made) != 0)
        failAt(QStringLiteral("cannot write"), shownPath, systemReason(errno));
    giveModeAndAcl(descriptor, made.st_mode & 07777 & ~kSetIdBits, accessAclOf(probe), shownPath);
}

void dropSetIdBits(int descriptor)
{
    struct stat info {};
    if (::fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & kSetIdBits) != 0)
        (void)::fchmod(descriptor, info.st_mode & 07777 & ~kSetIdBits);
}

} // namespace tablefile
