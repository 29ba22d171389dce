// The file a save writes (see savetarget.h).

#include "sheetgrid/savetarget.h"

#include "sheetgrid/tablefile.h"

#include <QFile>

#include <charconv>
#include <cerrno>
#include <optional>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tablefile {

namespace {

// Links deeper than the system follows are a loop, or as good as one.
constexpr int kMaxLinks = 40;

// Where a path's last name begins.
qsizetype nameStart(const QByteArray &path)
{
    return path.lastIndexOf('/') + 1;
}

// The folder part of `path` to open, ending in "." ("." for a bare name,
// "/." for one at the root): a link that names the folder is then walked as
// an open of the whole path walks it, in the middle of the path, where the
// system's guard for links at the end of a path does not apply.
QByteArray folderPart(const QByteArray &path)
{
    return path.left(nameStart(path)) + '.';
}

// The system's rule for links in shared folders: a link in a folder that
// everybody may write and that has the sticky bit is followed only by its
// owner, or where it belongs to the folder's owner. Anyone may put a link
// there, under a name another user is about to write.
bool mayFollow(const struct stat &folder, const struct stat &link)
{
    constexpr mode_t kShared = S_ISVTX | S_IWOTH;
    return (folder.st_mode & kShared) != kShared || link.st_uid == ::geteuid() || link.st_uid == folder.st_uid;
}

// What the link `name` in the folder open at `folder` holds.
QByteArray linkText(int folder, const QByteArray &name, const QString &shownPath)
{
    QByteArray text(256, '\0');
    for (;;) {
        const ssize_t size = ::readlinkat(folder, name.constData(), text.data(), std::size_t(text.size()));
        if (size < 0)
            failAt(QStringLiteral("cannot write"), shownPath, systemReason(errno));
        if (size < text.size()) {
            text.truncate(size);
            return text;
        }
        text.resize(text.size() * 2); // cut short: it may be longer
    }
}

// Opens the folder that holds the file `path` names, from the folder open at
// `base` where that path is relative. Throws FileError naming `shownPath`.
Descriptor openFolder(int base, const QByteArray &path, const QString &shownPath)
{
    Descriptor folder(::openat(base, folderPart(path).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!folder.isOpen())
        failAt(QStringLiteral("cannot write"), shownPath, systemReason(errno));
    return folder;
}

// The system's setting for files /proc/sys/fs/`name` as a number; none where
// it cannot be read (no /proc).
std::optional<int> fileSetting(const char *name)
{
    QFile setting(QStringLiteral("/proc/sys/fs/") + QString::fromLatin1(name));
    if (!setting.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray text = setting.readAll().trimmed();
    int value = 0;
    if (const auto [end, error] = std::from_chars(text.constData(), text.constData() + text.size(), value);
        error != std::errc() || end != text.constData() + text.size())
        return std::nullopt;
    return value;
}

// The level at which the system's setting for files of `info`'s type guards
// them (fs.protected_regular, fs.protected_fifos), and the setting's name;
// none for other files.
std::optional<std::pair<int, QByteArray>> guardLevel(const struct stat &info)
{
    QByteArray name;
    if (S_ISREG(info.st_mode))
        name = "protected_regular";
    else if (S_ISFIFO(info.st_mode))
        name = "protected_fifos";
    else
        return std::nullopt;
    // Where it cannot be read (no /proc) it is taken as on, as systemd sets it.
    return std::pair{fileSetting(name.constData()).value_or(1), "fs." + name};
}

} // namespace

void refuseWhereTheSystemGuards(const struct stat &folder, const struct stat &file, const QString &shownPath)
{
    if ((folder.st_mode & S_ISVTX) == 0 || file.st_uid == folder.st_uid || file.st_uid == ::geteuid())
        return;
    // Everybody may write the folder: level 1; only its group: level 2.
    const int needed = (folder.st_mode & S_IWOTH) != 0 ? 1 : (folder.st_mode & S_IWGRP) != 0 ? 2 : 0;
    const auto guard = guardLevel(file);
    if (needed == 0 || !guard || guard->first < needed)
        return;
    failAt(QStringLiteral("cannot write"), shownPath,
           QStringLiteral("the file there belongs to another user in a shared folder with the sticky bit, "
                          "and the system's setting ")
               + QString::fromLatin1(guard->second) + QStringLiteral(" refuses to write it"));
}

SaveTarget writableTarget(const QString &path)
{
    QByteArray current = QFile::encodeName(path);
    // Each link's target is found from the folder that holds the link, as the
    // system finds it; `shown` is its path, for the message that refuses it.
    QByteArray shown = current;
    Descriptor folder = openFolder(AT_FDCWD, current, path);
    for (int links = 0;; ++links) {
        const QByteArray name = current.mid(nameStart(current));
        if (name.isEmpty()) // a path ending in "/" names a folder
            failAt(QStringLiteral("cannot write"), path, systemReason(EISDIR));
        struct stat info {};
        if (::fstatat(folder.get(), name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(info.st_mode)) {
            // No file yet (made by the save), or the end of the chain.
            if (::faccessat(folder.get(), name.constData(), W_OK, 0) != 0 && errno != ENOENT)
                failAt(QStringLiteral("cannot write"), path, systemReason(errno));
            return SaveTarget{std::move(folder), name};
        }
        if (links == kMaxLinks)
            failAt(QStringLiteral("cannot write"), path, systemReason(ELOOP));
        struct stat folderInfo {};
        if (::fstat(folder.get(), &folderInfo) != 0)
            failAt(QStringLiteral("cannot write"), path, systemReason(errno));
        if (!mayFollow(folderInfo, info))
            failAt(QStringLiteral("cannot write"), path,
                   QStringLiteral("the symbolic link ") + QFile::decodeName(shown)
                       + QStringLiteral(" belongs to another user in a shared folder with the sticky bit,"
                                        " and is not followed"));
        const QByteArray text = linkText(folder.get(), name, path);
        if (text.isEmpty())
            failAt(QStringLiteral("cannot write"), path, systemReason(ENOENT));
        const bool absolute = text.startsWith('/');
        shown = absolute ? text : shown.left(nameStart(shown)) + text;
        folder = openFolder(absolute ? AT_FDCWD : folder.get(), text, path);
        current = text;
    }
}

} // namespace tablefile
