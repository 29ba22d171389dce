#pragma once
// The mode, owner, group and access ACL a saved file gets, given through its
// open descriptor. A file that replaces another keeps that file's mode without
// the set-user-ID and set-group-ID bits (a write into it would clear them),
// its access ACL (or has none where it had none), and its owner and group
// where the process may give them. Where the group cannot be kept, the rights
// the old file gave its group pass to no other group: the group's bits, or the
// ACL's entry for the file's group, give nothing. Where the owner cannot be
// kept, the file is the saving user's, who wrote it anyway. A new file gets
// what the kernel gives a new file in its folder (the umask, or the folder's
// default ACL), learnt from an empty file the kernel made there.
//
// Only what differs is changed, as `cp` does: an ACL the new file does not
// have is not removed. Where the filesystem refuses a change (an owner kept
// by the system, a filesystem without ACLs, one that refuses another
// owner's changes), the save goes on as long as the file gives nobody more
// access than the file replaced (or a new file there) gives; where it would,
// the save fails.

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

#include <sys/stat.h>

namespace tablefile {

// The file open at `descriptor`, about to take the place of the file `name`
// in the folder open at `folder`, gets its attributes as above; false, and
// nothing changed, where that is no regular file (not there, or not there any
// more). Throws FileError naming `shownPath` where the old file's ACL cannot
// be read, or where the file would give more access than the old one.
bool keepAttributesOf(int descriptor, int folder, const QByteArray &name, const QString &shownPath);

// The file open at `descriptor` gets the mode and access ACL of the file open
// at `probe`, which the kernel made as a new file with mode 0666. Throws
// FileError naming `shownPath` where it would give more access than that.
void takeNewFileAttributes(int descriptor, int probe, const QString &shownPath);

// A regular file written in place loses its set-user-ID and set-group-ID bits.
void dropSetIdBits(int descriptor);

// Whether the file open at `descriptor` shows just what the file that takes
// the place of `name` in the folder open at `folder` is to show: that file's
// owner, group, mode (the set-ID bits aside) and access ACL, byte for byte.
// False where anything differs, where there is no regular file under that
// name, or where the ACL of either cannot be read.
bool showsAttributesOf(int descriptor, int folder, const QByteArray &name);

// Whether the file `name` in the folder open at `folder` ("." for that
// folder), which `info` describes and `held` holds open (O_PATH will do),
// has an access ACL, read as the ACL of the file to replace is read; none
// where it cannot be read.
std::optional<bool> hasAccessAcl(int folder, const QByteArray &name, int held, const struct stat &info);

// The same, of the new file open at `probe` (what a plain create there shows).
bool showsNewFileAttributes(int descriptor, int probe);

// Whether `error`, from a call that changes the mode, owner, group or ACL of
// a file the save made, is the filesystem refusing that change (EPERM,
// EACCES, ENOSYS, EOPNOTSUPP): filesystems answer a change they do not make
// in any of these ways (an SFTP server that refuses attribute changes, behind
// sshfs, with EACCES).
bool isRefusal(int error);

namespace testing {

// The calls through which a saved file gets its attributes, and those that
// read the old file's ACL.
enum class AttributeCall {
    ChangeOwner,   // fchown of the new file
    ChangeMode,    // fchmod of the new file
    SetAcl,        // setting the new file's access ACL
    RemoveAcl,     // removing the new file's access ACL
    OpenOldFile,   // opening the replaced file for reading its ACL
    ReadAclByName, // reading the replaced file's ACL through /proc/self/fd
};

// From then on, each call asks `fault` first: a nonzero errno value fails the
// call with it, as the filesystem would, and 0 makes it. None: every call is
// made.
void setAttributeFault(std::function<int(AttributeCall)> fault);

} // namespace testing

// Whether `call` may be made (see testing::setAttributeFault); where it may
// not, errno holds why.
bool mayMakeAttributeCall(testing::AttributeCall call);

} // namespace tablefile
