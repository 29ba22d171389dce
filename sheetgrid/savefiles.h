#pragma once
// The files a save writes. Every file and folder it stages in is private from
// its creation (files 0600, folders 0700: the owner's rights that a umask took
// are added, nothing else changed; a file made with its target's mode on a
// drive that refuses changes lies in such a folder), so nobody else reads a
// table while it is being written, and is removed when the save fails, closed
// first, known by the descriptor the save holds, never by its name alone.
// Everything is written through the descriptor the save opened, never into a
// file found again by name, but where a drive refuses to truncate an open
// file written in place: that file is opened again as a plain write opens it.
// A staging file lies in a folder that the save makes in the target's folder
// and that only this user may enter or change, so nobody else can put
// anything under its name or take it away: it is moved onto the target
// through that folder's descriptor, without any check of names, and gets the
// attributes of the target it replaces only once it is complete, just before
// (see fileattributes.h). Once it has taken the target's place, the save
// never touches that file again, whatever becomes of it.
// A file written in place keeps its mode, owner and group as it is, less the
// set-id bits, and holds exactly what was written.

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

#include <sys/stat.h>

namespace tablefile {

// An open descriptor, closed when the object goes.
class Descriptor
{
public:
    Descriptor() = default;
    explicit Descriptor(int descriptor) : m_descriptor(descriptor) {}
    ~Descriptor() { reset(); }
    Descriptor(Descriptor &&other) noexcept : m_descriptor(other.release()) {}
    Descriptor &operator=(Descriptor &&other) noexcept;
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;

    int get() const { return m_descriptor; }
    bool isOpen() const { return m_descriptor >= 0; }
    // The descriptor, no longer closed by this object.
    int release();
    // Closes the descriptor, if any; a failure is not reported.
    void reset();

private:
    int m_descriptor = -1;
};

// Whether two readings are of one file, and of one kind: a filesystem may
// give a file or link made at once in a removed file's place that file's
// number.
bool sameFile(const struct stat &one, const struct stat &other);

// Whether `error` says that a drive or a quota has no room left (ENOSPC,
// EDQUOT), as against any other refusal.
bool noRoomLeft(int error);

// A name that means the file open at `descriptor` for as long as it is open
// (/proc/self/fd/N), whatever becomes of its name in the folder: for writers
// that open their file by name.
QString descriptorPath(int descriptor);

// A new folder in the system's temporary folder that only this user may enter,
// removed with everything in it when the object goes.
class PrivateFolder
{
public:
    // Named ".kurvix-XXXXXX" (six random characters). Throws FileError naming
    // `shownPath`, the file being saved, when it cannot be made.
    explicit PrivateFolder(const QString &shownPath);
    ~PrivateFolder();
    PrivateFolder(const PrivateFolder &) = delete;
    PrivateFolder &operator=(const PrivateFolder &) = delete;

    const QString &path() const { return m_path; }
    // The temporary folder it lies in.
    const QString &base() const { return m_base; }

    // A new empty file in it that only this user may read or write, open for
    // writing. Throws FileError naming `shownPath`.
    Descriptor newFile(const QString &shownPath) const;

private:
    QString m_base;
    QString m_path;
};

// Where a save writes: the folder that holds the file, open, and the file's
// name in it. Every step of the save works in this folder, whatever becomes
// of its name meanwhile.
struct SaveTarget
{
    Descriptor folder;
    QByteArray name;
};

// A file open for writing that becomes the target once complete.
class SaveFile
{
public:
    // Decides, before anything is written, how the target is written, and
    // opens the file that the save writes:
    // - Staged: a new empty file "new.part" in a new folder ".kurvix-XXXXXX"
    //   (six random lowercase letters or digits, mode 0700 whatever the
    //   umask) in the target's folder, which replaces the target on
    //   complete(); the file and the folder are removed if it never does.
    //   The folder keeps the set-group-ID bit the system gives it in such a
    //   folder, so a new file gets the group a plain create there gives.
    //   Where the name of that folder opens anything but the folder the save
    //   made, empty, with no rights for others (another user who may write
    //   the target's folder put something there, even a folder of this
    //   user's), the save fails and changes or removes nothing of it.
    //   Where the staging file already shows what the saved file must (its
    //   owner, group, mode and ACL, as on a drive that shows every file
    //   alike), nothing of it is changed, and the save is staged even where
    //   the filesystem refuses every change. Otherwise the staging file is
    //   given its own mode again, which tells how the drive takes modes:
    //   - one that shows that mode keeps a mode set (also one that gives new
    //     files modes of its own): the file gets its attributes on complete();
    //   - one that refuses even that change, but shows modes as they are (an
    //     SFTP server that refuses attribute changes): the staging file is
    //     made again, with the replaced file's mode (0666 for a new file)
    //     given to its open, less the umask, as a plain create gives it;
    //   - one that still shows rights it was not given (bindfs --perms, a
    //     GVfs FTP share) shows other modes than it keeps: nothing is set, and
    //     the file keeps its private mode, no wider underneath than the one
    //     replaced.
    //   On the last two the target is written in place instead where the
    //   staging file cannot be given the replaced file's owner and group; so
    //   is it where this user may not list the folder made (a umask's lack of
    //   the owner's rights is made good first). So is it, too, wherever the
    //   drive refuses a step of staging before the target is touched: the
    //   folder (for any reason but a name already taken; an entry a drive
    //   keeps after refusing it goes), a file made in it, or the replacement
    //   on complete(). What the save made goes first. A refusal for lack of
    //   room or resources (no space, a quota, the file size limit, no memory
    //   or descriptors) fails the save instead, with nothing made and the
    //   target as it was, saying, where a file is replaced and the drive is
    //   full, that it needs room for both; a read-only folder is no such
    //   lack (a file mounted writable in it is written in place). So does
    //   any refusal for a file with several names where a user who may
    //   change names in its folder may not write it now (see linkdoubt.h):
    //   such a file is only ever replaced, and the failure says who, and why
    //   it was not replaced (the refusal's own reason). A new file written in
    //   place for these reasons is made as a plain create makes it. Files
    //   the save makes only to learn what a new file shows are made in its
    //   private folder where they can be, and never stay.
    // - In place, the target itself (created when it is not there yet),
    //   where it is there but no regular file (a device, a pipe), which a
    //   replacement would turn into a plain file; where it has more than one
    //   name and nobody else may change names in its folder, so that every
    //   name shows what was saved (in a folder others may write, one of them
    //   may have linked the name to a file of this user's); where the
    //   folder's sticky bit forbids this user to replace it (another user's
    //   file in a shared folder such as /tmp), but for a file with several
    //   names that the rule on links refuses there (see linkdoubt.h; a name
    //   on which a file is mounted is no link); where the folder refuses new
    //   entries (one the user may not write, or an immutable one); and as
    //   above. A file that is
    //   there is opened as a plain write opens it (one that may create, with
    //   the mode of a plain create), so the system's guard against files
    //   planted in shared folders applies, and only if it still is the file
    //   so judged (no link or other file put in its place meanwhile); where it
    //   has gone, the file the open made is written, as a plain write writes
    //   it. A named pipe that no program reads from fails at once.
    //   An existing file is emptied only as the first byte is written (or on
    //   complete() where none is), so a failure before leaves it as it was.
    //   Where the filesystem refuses to truncate an open file, it is opened
    //   again as a plain write opens it, with O_TRUNC; where it refuses to
    //   open it for writing at all without emptying it (gvfsd-fuse), it is
    //   opened so only then. A file that is not
    //   empty then gets nothing written, and the save fails; one that turns
    //   out longer than what was written (a drive that answered the
    //   truncation without making it) is cut to it on complete(), or the save
    //   fails.
    // Where that guard would refuse a plain write's open of the file there,
    // the save is refused whichever way it goes (see savetarget.h).
    // Throws FileError naming `shownPath`.
    static SaveFile open(SaveTarget target, const QString &shownPath);

    SaveFile(SaveFile &&other) noexcept = default;
    SaveFile(const SaveFile &) = delete;
    SaveFile &operator=(const SaveFile &) = delete;
    SaveFile &operator=(SaveFile &&) = delete;
    ~SaveFile();

    // Whether the file replaces the target on complete(), rather than being the target itself.
    bool isStaged() const { return m_stagingFolder.isOpen(); }

    // Writes all of `bytes`. A save hands its whole content in one call, so a
    // file written in place is emptied with every byte ready. The bytes are
    // kept (shared, not copied) until complete(). Throws FileError naming
    // `shownPath`.
    void write(const QByteArray &bytes, const QString &shownPath);

    // A staging file takes the target's attributes (those of a new file where
    // there is no target yet), is synced to the disk and closed, and then
    // replaces the target; its folder goes. Where the drive refuses that
    // replacement, the target, left as it was, is written in place instead,
    // as a plain write writes it. A file written in place is closed, a new
    // one given the attributes of a new file. Throws FileError naming
    // `shownPath`; once the staging file has replaced the target, nothing
    // fails any more.
    void complete(const QString &shownPath);

private:
    SaveFile(SaveTarget target, Descriptor file);
    static std::optional<SaveFile> staged(SaveTarget &target, const std::optional<struct stat> &judged,
                                          bool *plainCreate, QString *whyNotStaged, const QString &shownPath);
    bool showsWhatTheSavedFileMust(bool replacing, const QString &shownPath) const;
    bool ownedAsTheSavedFileMust(const std::optional<struct stat> &judged) const;
    // The staging file, made anew in the staging folder with `mode` given to its open.
    void makeStagingFile(mode_t mode, const QString &shownPath);
    void makeStagingFileAgain(mode_t mode, const QString &shownPath);
    static SaveFile inPlace(SaveTarget target, const std::optional<struct stat> &judged, bool plainCreate,
                            const QString &shownPath);
    void giveNewFileAttributes(const QString &shownPath);
    void emptyOnce(const QString &shownPath);
    void openEmptied(const QString &shownPath);
    void cutToWhatWasWritten(const QString &shownPath);
    void closeFile(const QString &shownPath);
    void removeStagingFolder();
    void discardStaging();

    Descriptor m_file; // not open for a file written in place that is opened only as it is emptied
    // The target's folder and the target's name there.
    Descriptor m_folder;
    QByteArray m_targetName;
    // A staging file's private folder, and its name in the target's folder.
    Descriptor m_stagingFolder;
    QByteArray m_stagingFolderName;
    bool m_stagingFileMade = false; // the staging file was made by this save (and is removed unless placed)
    bool m_created = false;    // made by this save in place, so it gets the attributes of a new file
    bool m_asPlainWrite = false; // written in place as a plain write: no mode set
    bool m_setNothing = false; // staged on a drive that shows other modes than it keeps: no attribute set
    bool m_emptyFirst = false; // a regular file written in place, not yet emptied
    bool m_emptied = false;    // a regular file written in place, emptied
    qint64 m_written = 0;
    QByteArray m_content; // everything written
    std::optional<struct stat> m_judged; // the target as judged when the save began; none: no file there
    bool m_placed = false;     // the staging file took the target's place
};

namespace testing {

// Moments of a save at which a test acts as another program or user would
// at that instant.
enum class SaveMoment {
    StagingFolderMade, // the private folder is made, not yet opened
    StagingFileMade,   // the staging file is made in it, nothing written yet
    SeveralNamesJudged, // a file with several names that is not replaced is about to be judged by its name
    InPlaceJudged,     // the target is judged to be written in place, not yet opened
};

// Called at each moment of every save from then on; none: nothing is called.
void setSaveMomentHook(std::function<void(SaveMoment)> hook);

} // namespace testing

} // namespace tablefile
