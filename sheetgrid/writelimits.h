#pragma once
// The system's limits on writing files: the process's file size limit (a
// shell's "ulimit -f") and the free space of a folder's filesystem.

#include <QString>

#include <cstdint>
#include <optional>

namespace tablefile {

// A write beyond the file size limit ends the process by SIGXFSZ, and one
// into a pipe whose reader has gone by SIGPIPE, unless the signal is
// ignored; ignored, the write fails with EFBIG ("File too large") or EPIPE
// ("Broken pipe"), which a save reports like a full disk, and the program
// goes on. Every program that saves calls this at start-up.
void ignoreWriteFailureSignals();

// The errno value of a limit that leaves no room for files in `folder`, the
// largest of `fileBytes`, of `folderBytes` in all: EFBIG when the file size
// limit is smaller than the one, ENOSPC when the folder's filesystem has less
// free space than the other. None when both leave room or the space cannot
// be told.
std::optional<int> limitBelow(const QString &folder, std::int64_t fileBytes, std::int64_t folderBytes);

} // namespace tablefile
