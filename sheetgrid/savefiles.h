#pragma once
// The files a save writes. Every file it makes is private from its creation
// (files 0600, folders 0700), so nobody else reads a table while it is being
// written, and is removed when the save fails. A staging file gets the mode of
// the target it replaces only once it is complete, just before it takes the
// target's place, together with the target's owner and group where the process
// may set them: root always, any other user the group when it is one of their
// groups; otherwise the new file is the saving user's, with their group. A
// file written in place keeps its mode, owner and group as it is.

#include <QString>

#include <optional>

namespace tablefile {

// A new folder in the system's temporary folder that only this user may enter,
// removed with everything in it when the object goes.
class PrivateFolder
{
public:
    // Named ".<stem>.XXXXXX". Throws FileError when it cannot be made.
    explicit PrivateFolder(const QString &stem);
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
    // A new empty file in `folder`, named after `target`, which replaces it on
    // complete() and is removed if it never does. No value when the user may
    // not create files in `folder`; throws FileError naming `shownPath` for
    // any other failure.
    static std::optional<SaveFile> staged(const QString &folder, const QString &target, const QString &shownPath);
    // `target` itself, emptied (or created when it is not there yet). Throws
    // FileError naming `shownPath`.
    static SaveFile inPlace(const QString &target, const QString &shownPath);

    SaveFile(SaveFile &&other) noexcept;
    SaveFile(const SaveFile &) = delete;
    SaveFile &operator=(const SaveFile &) = delete;
    SaveFile &operator=(SaveFile &&) = delete;
    ~SaveFile();

    // The file being written, for writers that open it by name.
    const QString &path() const { return m_path; }

    // Writes all of `size` bytes. Throws FileError naming `shownPath`.
    void write(const char *data, qint64 size, const QString &shownPath);

    // A staging file takes the target's mode (that of a new file where there
    // is no target yet), owner and group, is synced to the disk and replaces
    // the target; a file written in place is closed, a new one given the mode
    // of a new file. Throws FileError naming `shownPath`.
    void complete(const QString &shownPath);

private:
    SaveFile(QString path, QString target, int descriptor, bool staging, bool created);
    void close(const QString &shownPath);

    QString m_path;
    QString m_target;
    int m_descriptor = -1;
    bool m_staging = false; // removed unless it replaced the target
    bool m_created = false; // made by this save, so it gets the mode of a new file
    bool m_placed = false;
};

} // namespace tablefile
