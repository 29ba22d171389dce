#pragma once
// The file a save writes, found as the system would find it, with the guard
// it keeps on links in shared folders.

#include "sheetgrid/savefiles.h"

#include <QString>

#include <optional>

#include <sys/stat.h>

namespace tablefile {

// The file a save of `path` writes: the end of any chain of symbolic links
// (also one not there yet), so the links stay links; `path` itself where it is
// no link. A link is followed only where the system's guard against links
// planted in shared folders would follow it: it is not in a folder that
// everybody may write and that has the sticky bit (as /tmp), or it belongs to
// this user or to that folder's owner. This is kept for every link of the
// chain, for root too, whatever the system's own setting: the chain is
// followed here, where that setting does not reach. An existing file at the
// end that the user may not write is refused, so a replacement never takes
// the place of a read-only file. Throws FileError naming `path`.
SaveTarget writableTarget(const QString &path);

// The system's guard against files planted in shared folders: a plain
// write's open (one that may create) of another user's file or named pipe in
// a folder with the sticky bit that everybody may write (or its group, at the
// setting's level 2) is refused, unless the folder's owner owns the file, as
// fs.protected_regular and fs.protected_fifos say (taken as on where they
// cannot be read). Throws FileError naming `shownPath` where the guard
// refuses the file `file` in the folder `folder`.
void refuseWhereTheSystemGuards(const struct stat &folder, const struct stat &file, const QString &shownPath);

} // namespace tablefile
