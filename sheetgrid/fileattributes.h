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

#include <QByteArray>
#include <QString>

namespace tablefile {

// The file open at `descriptor`, about to take the place of the file `name`
// in the folder open at `folder`, gets its attributes as above; false, and
// nothing changed, where that is no regular file (not there, or not there any
// more). Throws FileError naming `shownPath` where an ACL the old file did not
// have cannot be removed.
bool keepAttributesOf(int descriptor, int folder, const QByteArray &name, const QString &shownPath);

// The file open at `descriptor` gets the mode and access ACL of the file open
// at `probe`, which the kernel made as a new file with mode 0666. Throws
// FileError naming `shownPath` where an ACL the probe does not have cannot be
// removed.
void takeNewFileAttributes(int descriptor, int probe, const QString &shownPath);

// A regular file written in place loses its set-user-ID and set-group-ID bits.
void dropSetIdBits(int descriptor);

} // namespace tablefile
