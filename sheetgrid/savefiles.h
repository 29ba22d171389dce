#pragma once
// The files a save writes. Every file it makes is private from its creation
// (files 0600, folders 0700), so nobody else reads a table while it is being
// written, and is removed when the save fails. Everything is written through
// the descriptor the save opened, never into a file found again by name. A
// staging file gets the attributes of the target it replaces only once it is
// complete, just before it takes the target's place (see fileattributes.h),
// and only while its name still is the file the save made: a name that
// another user replaced (say, by a link to some other file) fails the save,
// also where it is found only once the rename put their file in the target's
// place.
// A file written in place keeps its mode, owner and group as it is, less the
// set-id bits.

#include <QString>

#include <functional>
#include <optional>

#include <sys/types.h>

namespace tablefile {

// A new folder in the system's temporary folder that only this user may enter,
// removed with everything in it when the object goes.
class PrivateFolder
{
public:
    // Named ".kurvix-XXXXXX" (six random characters). Throws FileError when
    // it cannot be made.
    PrivateFolder();
    ~PrivateFolder();
    PrivateFolder(const PrivateFolder &) = delete;
    PrivateFolder &operator=(const PrivateFolder &) = delete;

    const QString &path() const { return m_path; }

private:
    QString m_path;
};

// A file open for writing that becomes `target` once complete.
class SaveFile
{
public:
    // A new empty file ".kurvix-XXXXXXXXXX.part" in `folder` (ten random
    // lowercase letters or digits), which replaces `target` on complete() and
    // is removed if it never does (only emptied where its name no longer is
    // this file). No value when the user
    // may not create files in `folder`; throws FileError naming `shownPath`
    // for any other failure.
    static std::optional<SaveFile> staged(const QString &folder, const QString &target, const QString &shownPath);
    // `target` itself, emptied (or created when it is not there yet); a link
    // there is not followed. Throws FileError naming `shownPath`.
    static SaveFile inPlace(const QString &target, const QString &shownPath);

    SaveFile(SaveFile &&other) noexcept;
    SaveFile(const SaveFile &) = delete;
    SaveFile &operator=(const SaveFile &) = delete;
    SaveFile &operator=(SaveFile &&) = delete;
    ~SaveFile();

    // A name that means the file being written for as long as it is open
    // (/proc/self/fd/N), whatever becomes of its name in the folder: for
    // writers that open their file by name.
    QString writerPath() const;

    // Writes all of `size` bytes. Throws FileError naming `shownPath`.
    void write(const char *data, qint64 size, const QString &shownPath);

    // A staging file takes the target's attributes (those of a new file where
    // there is no target yet), is synced to the disk and, where its name
    // still is this file, replaces the target; where the target then is not
    // this file (another file was put under the staging name in between),
    // that fails, the file there is left as it is and this one emptied. A
    // file written in place is closed, a new one given the attributes of a
    // new file. Throws FileError naming `shownPath`.
    void complete(const QString &shownPath);

private:
    SaveFile(QString path, QString target, int descriptor, bool staging, bool created);
    void close(const QString &shownPath);
    void giveNewFileAttributes(const QString &shownPath);
    bool isThisFile(const QString &path) const;

    QString m_path;
    QString m_target;
    int m_descriptor = -1;
    dev_t m_device = 0; // the file the save made, to know it again by its name
    ino_t m_inode = 0;
    bool m_staging = false; // removed unless it replaced the target
    bool m_created = false; // made by this save, so it gets the attributes of a new file
    bool m_placed = false;
};

// Runs, where set, once a staging file's name was found to be the file the
// save made and before that file takes the target's place, with that name:
// the moment in which another user who may write the folder can still put a
// file of theirs under it, which tests reach through this. Returns the one
// set before; an empty one runs nothing.
using ReplaceWatch = std::function<void(const QString &stagingPath)>;
ReplaceWatch setReplaceWatch(ReplaceWatch watch);

} // namespace tablefile
