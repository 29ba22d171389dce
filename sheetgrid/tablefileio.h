#pragma once
// Reading a data file whole and replacing one only with a complete new file.
// The new content goes to a staging file in a folder that the save makes in
// the target's folder and that only the user may enter, private to the user
// while it is written; it takes the target's place (and its mode, owner,
// group and ACL, see fileattributes.h) only once it is complete, so a failed
// save leaves the old file as it was, and the save succeeds exactly when its
// file took the target's place (see savefiles.h). Where nothing can be made
// in the folder (a folder the user may not write, or an immutable one), where
// the drive refuses any other step of that before the target is touched,
// where the folder's sticky bit forbids replacing the target (another user's
// file in a shared folder such as /tmp), where the target has other names
// and nobody else may change names in its folder, where the target is no
// regular file (a device, a pipe), or where a drive that cannot change the
// new file's mode cannot give it the target's owner and group either, a
// writable target is written in place instead, and a failure while writing
// may leave it incomplete. A save through symbolic
// links writes the file at the end of the chain and keeps the links, but
// refuses another user's link in a shared folder (see savetarget.h); an
// existing target the user may not write is refused. Failures name the
// system's reason (a full disk, say).

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>

namespace tablefile {

// Larger files are refused rather than read: a load holds the whole file in
// memory beside the table it builds. The bound is on that memory, not on
// tables: a CSV of 10^7 cells of long texts fits the table yet exceeds it.
inline constexpr std::int64_t kMaxFileBytes = std::int64_t{1} << 30;

// The whole file; throws FileError when it cannot be read or exceeds the limit.
QByteArray readWholeFile(const QString &path, std::int64_t maxBytes = kMaxFileBytes);

// Replaces (or creates) the file at `path` with `bytes`; throws FileError and
// leaves an existing file unchanged when that fails (unless written in place).
void writeAtomically(const QString &path, const QByteArray &bytes);

// For writers that open their file by name themselves: `write` receives a
// name of a fresh empty private file in a private folder in the system's
// temporary folder, one that means that file whatever becomes of its name
// (/proc/self/fd/N), and returns the complete file's bytes as it found them
// there (or throws). Those bytes are then written from start to end into the
// file the save opened first (see writeAtomically), never by seeking back.
// Needs /proc; without it fails before anything is made.
// Throws FileError.
void writeThroughTemporary(const QString &path, const std::function<QByteArray(const QString &temporaryPath)> &write);

} // namespace tablefile
