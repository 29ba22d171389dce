// Saves where the system is not an ordinary local disk, in all three formats:
// a filesystem that refuses some of the calls that give a saved file its
// attributes (an ACL it cannot remove or set, a mode it cannot change, a
// replaced file whose ACL cannot be read), played through the save's fault
// seam; a system without /proc (a container or chroot that mounts none), in
// a child process that takes /proc away from its own mount namespace; a
// writable file bind-mounted into a folder mounted read-only, as containers
// are given files, in a child process with mounts of its own; FUSE
// mounts (bindfs, where the system has FUSE), ones that show every file as
// another user's or as root's with mode 0777 and refuse that user's changes
// of modes and ACLs, as network and removable drives do, and a plain one that
// keeps a file removed while open as a hidden file; and the system's own
// guard against links in shared folders (fs.protected_symlinks), set for the
// test where root may.

#include "sheetgrid/fileattributes.h"

#include "savefixture.h"

#include "../filesizelimit.h"

#include <QStandardPaths>

#include <map>
#include <memory>
#include <tuple>
#include <utility>


using namespace savetest;
using tablefile::testing::AttributeCall;
using tablefile::testing::SaveMoment;
using testlimits::FileSizeLimit;

namespace {

// Fails the save's attribute calls for the life of the object: each call in
// `faults` with its errno value, as a filesystem that refuses it would.
class AttributeFaults
{
public:
    explicit AttributeFaults(std::map<AttributeCall, int> faults)
    {
        tablefile::testing::setAttributeFault([faults = std::move(faults)](AttributeCall call) {
            const auto found = faults.find(call);
            return found == faults.end() ? 0 : found->second;
        });
    }
    ~AttributeFaults() { tablefile::testing::setAttributeFault({}); }
    AttributeFaults(const AttributeFaults &) = delete;
    AttributeFaults &operator=(const AttributeFaults &) = delete;
};

// Hands every moment of a save to `hook` for the life of the object.
class SaveMoments
{
public:
    explicit SaveMoments(std::function<void(SaveMoment)> hook)
    {
        tablefile::testing::setSaveMomentHook(std::move(hook));
    }
    ~SaveMoments() { tablefile::testing::setSaveMomentHook({}); }
    SaveMoments(const SaveMoments &) = delete;
    SaveMoments &operator=(const SaveMoments &) = delete;
};

// A row of refusedAttributeCalls: the calls refused, the file replaced (none:
// a new one), its ACL and the folder's default ACL, and what the save gives:
// a failure, or the saved file's attributes and ACL, written in place or not.
struct FaultCase
{
    QByteArray name;
    std::map<AttributeCall, int> faults;
    std::optional<mode_t> oldMode; // none: no file there
    QString oldAcl;
    QString folderAcl;
    QString failure; // the reason the save gives; empty where it succeeds
    mode_t savedMode = 0; // 0: as touch makes a new file there
    QString savedAcl;     // as aclText() gives it; empty: none beyond the mode
    bool inPlace = false;
    mode_t mask = 022;
};

// A FUSE mount at `mountPoint` for the life of the object, made by root
// with the command `program` (of the Debian package `package`) and
// `arguments`, which name the mount point.
class FuseMount
{
public:
    FuseMount(const QString &program, const QString &package, const QStringList &arguments,
              const QString &mountPoint)
        : m_mountPoint(QFile::encodeName(mountPoint))
    {
        const QString found = QStandardPaths::findExecutable(program);
        if (found.isEmpty()) {
            why = QStringLiteral("no ") + program + QStringLiteral(" here (Debian package ") + package
                  + QStringLiteral(")");
            return;
        }
        if (::access("/dev/fuse", R_OK | W_OK) != 0) {
            why = QStringLiteral("no FUSE here: /dev/fuse ") + reason(errno);
            return;
        }
        QProcess mount;
        mount.setProcessChannelMode(QProcess::MergedChannels);
        mount.start(found, arguments);
        if (!mount.waitForFinished(kChildTimeoutMs) || mount.exitStatus() != QProcess::NormalExit
            || mount.exitCode() != 0) {
            why = program + QStringLiteral(" cannot mount here: ") + QString::fromLocal8Bit(mount.readAll()).trimmed();
            return;
        }
        m_mounted = true;
    }
    // A bindfs mount of `source` at `mountPoint` with `options`.
    static std::unique_ptr<FuseMount> bindfs(const QString &source, const QString &mountPoint,
                                             const QStringList &options)
    {
        return std::make_unique<FuseMount>(QStringLiteral("bindfs"), QStringLiteral("bindfs"),
                                           options + QStringList{source, mountPoint}, mountPoint);
    }
    ~FuseMount()
    {
        if (m_mounted)
            ::umount2(m_mountPoint.constData(), MNT_DETACH);
    }
    FuseMount(const FuseMount &) = delete;
    FuseMount &operator=(const FuseMount &) = delete;

    // Why it could not be mounted; empty where it is.
    QString why;

private:
    QByteArray m_mountPoint;
    bool m_mounted = false;
};

// The folder a FUSE mount shows and the folder it is mounted at, made by
// root for the life of the object: the first the unprivileged user's own (as
// the folder of an SFTP server that runs as them) or one everybody may write,
// the second one everybody may enter.
struct MountFolders
{
    explicit MountFolders(bool sourceTheirs)
    {
        const QByteArray sourcePath = QFile::encodeName(source.path());
        made = source.isValid() && mountPoint.isValid()
               && (sourceTheirs ? ::chown(sourcePath.constData(), kUnprivilegedId, kUnprivilegedId) == 0
                                : ::chmod(sourcePath.constData(), 0777) == 0)
               && ::chmod(QFile::encodeName(mountPoint.path()).constData(), 0755) == 0;
    }

    QTemporaryDir source;
    QTemporaryDir mountPoint;
    bool made = false;
};

// The tests' own FUSE drive (faultfs) with `options`, showing the source of
// `folders` at their mount point, for the life of the object.
std::unique_ptr<FuseMount> faultDrive(const MountFolders &folders, const QStringList &options)
{
    return std::make_unique<FuseMount>(QStringLiteral(KURVIX_FAULTFS), QStringLiteral("the tests' own faultfs"),
                                       options + QStringList{folders.source.path(), folders.mountPoint.path()},
                                       folders.mountPoint.path());
}

// Runs the current row again in a child process that takes `role`, whose
// folder reaches the mount at `mountPoint` through a link "mount" and the
// folder underneath, `source`, through a link "source" (see childFolder).
void runOnMountInChild(Role role, const QString &mountPoint, const QString &source)
{
    runInChild(role, [&](const QString &folder) {
        return QFile::link(mountPoint, QDir(folder).filePath(QStringLiteral("mount")))
               && QFile::link(source, QDir(folder).filePath(QStringLiteral("source")));
    });
}

// In such a child, the folder its link `name` leads to.
QDir childFolder(const QString &name)
{
    return QDir(QDir(qEnvironmentVariable(kFolderVariable)).filePath(name));
}

// A FAT drive through FUSE (fusefat, Debian package fusefat) of a new 8 MiB
// image that mkfs.vfat made (Debian package dosfstools), mounted by root in a
// temporary folder of its own for the life of the object.
class FatDrive
{
public:
    FatDrive()
    {
        if (::geteuid() != 0) {
            why = QStringLiteral("FUSE is mounted here only as root");
            return;
        }
        QString makeFat = QStandardPaths::findExecutable(QStringLiteral("mkfs.vfat"));
        if (makeFat.isEmpty())
            makeFat = QStandardPaths::findExecutable(QStringLiteral("mkfs.vfat"), {QStringLiteral("/usr/sbin")});
        if (makeFat.isEmpty()) {
            why = QStringLiteral("no mkfs.vfat here (Debian package dosfstools)");
            return;
        }
        const QString image = m_folder.filePath(QStringLiteral("fat.img"));
        QFile file(image);
        if (!m_folder.isValid() || !QDir(m_folder.path()).mkdir(QStringLiteral("drive"))
            || !file.open(QIODevice::WriteOnly) || !file.resize(8 << 20)) {
            why = QStringLiteral("no image can be made here: ") + file.errorString();
            return;
        }
        file.close();
        // No label: fusefat would show it as a file.
        if (QProcess::execute(makeFat, {image}) != 0) {
            why = QStringLiteral("mkfs.vfat cannot make a FAT image here");
            return;
        }
        m_mount = std::make_unique<FuseMount>(QStringLiteral("fusefat"), QStringLiteral("fusefat"),
                                              QStringList{QStringLiteral("-o"), QStringLiteral("rw+"), image, path()},
                                              path());
        why = m_mount->why;
    }
    FatDrive(const FatDrive &) = delete;
    FatDrive &operator=(const FatDrive &) = delete;

    // Where it is mounted.
    QString path() const { return m_folder.filePath(QStringLiteral("drive")); }

    // Why it could not be mounted; empty where it is.
    QString why;

private:
    QTemporaryDir m_folder;
    std::unique_ptr<FuseMount> m_mount; // unmounted before its folder goes
};

// An SFTP share of `source` at `mountPoint` through sshfs (Debian packages
// sshfs and openssh-sftp-server) for the life of the object, made by root: a
// listener on the loopback runs the system's sftp-server as `user` with
// `serverOptions` for each connection, as a login through ssh would run it,
// and sshfs connects to it directly, with no ssh between.
class SftpShare
{
public:
    SftpShare(const QString &source, const QString &mountPoint, uid_t user, const QStringList &serverOptions)
    {
        const QString server = QStringLiteral("/usr/lib/openssh/sftp-server");
        if (!QFileInfo(server).isExecutable()) {
            why = QStringLiteral("no sftp-server here (Debian package openssh-sftp-server)");
            return;
        }
        static const char *const kListener = R"(
import os, signal, socket, sys
user, server = int(sys.argv[1]), sys.argv[2:]
signal.signal(signal.SIGCHLD, signal.SIG_IGN)
listener = socket.socket()
listener.bind(('127.0.0.1', 0))
listener.listen(8)
print(listener.getsockname()[1], flush=True)
while True:
    connection, _ = listener.accept()
    if os.fork() == 0:
        os.setgroups([])
        os.setgid(user)
        os.setuid(user)
        os.umask(0o022)
        os.dup2(connection.fileno(), 0)
        os.dup2(connection.fileno(), 1)
        os.execv(server[0], server)
    connection.close()
)";
        m_listener.start(filetest::pythonProgram(),
                         QStringList{QStringLiteral("-c"), QString::fromLatin1(kListener), celltext::intText(user),
                                     server}
                             + serverOptions);
        QByteArray port;
        while (!port.endsWith('\n') && m_listener.waitForReadyRead(kChildTimeoutMs))
            port += m_listener.readAllStandardOutput();
        if (!port.endsWith('\n')) {
            why = QStringLiteral("the SFTP listener did not start: ")
                  + QString::fromLocal8Bit(m_listener.readAllStandardError());
            return;
        }
        m_mount = std::make_unique<FuseMount>(
            QStringLiteral("sshfs"), QStringLiteral("sshfs"),
            QStringList{QStringLiteral("-o"),
                        QStringLiteral("directport=") + QString::fromLatin1(port.trimmed())
                            + QStringLiteral(",allow_other"),
                        QStringLiteral("127.0.0.1:") + source, mountPoint},
            mountPoint);
        why = m_mount->why;
    }
    ~SftpShare()
    {
        m_mount.reset(); // its server ends with the connection
        m_listener.kill();
        m_listener.waitForFinished();
    }
    SftpShare(const SftpShare &) = delete;
    SftpShare &operator=(const SftpShare &) = delete;

    // Why it could not be mounted; empty where it is.
    QString why;

private:
    QProcess m_listener;
    std::unique_ptr<FuseMount> m_mount;
};

// The access ACL of a file as the kernel keeps it, read by name (no /proc).
QByteArray aclBytes(const QString &path)
{
    QByteArray value(1024, '\0');
    const ssize_t size = ::lgetxattr(QFile::encodeName(path).constData(), "system.posix_acl_access", value.data(),
                                     std::size_t(value.size()));
    return size < 0 ? QByteArray() : value.left(size);
}

// Makes `folder` a folder of kOtherUserId's that everybody may write, with
// the sticky bit, holding that user's file `name` (none where empty) with
// the attributes `file`.
bool makeStickyFolderWithFile(const QString &folder, const QString &name, const Attributes &file)
{
    const QByteArray path = QFile::encodeName(folder);
    return ::chown(path.constData(), kOtherUserId, kOtherUserId) == 0 && ::chmod(path.constData(), 01777) == 0
           && (name.isEmpty() || makeFile(QDir(folder).filePath(name), file));
}

} // namespace

Q_DECLARE_METATYPE(FaultCase)

class TestFileSaveSystems : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { startSaveTests(m_temporaryFolder); }

    // ---- a filesystem that refuses attribute calls --------------------------------------------

    // Only what differs is changed: an ACL the new file does not have is
    // not removed, so a filesystem that refuses removing one (FUSE, to a user
    // it does not show as the owner) saves. A refused call that leaves the
    // file giving no more than the old one fails nothing (an ACL that cannot
    // be set takes the named users' rights away); one that would leave it
    // giving more (a default ACL's entry that cannot be removed) fails the
    // save, and the old file stays as it was. A filesystem that refuses to
    // change modes (with EPERM, EACCES, ENOSYS or EOPNOTSUPP alike) gets the
    // staging file made again with the mode a plain create of it gives (the
    // replaced file's, or 0666, less the umask), and the save is staged;
    // where the new file already shows what the saved one must, nothing is
    // changed. Either way a save that fails midway keeps the old file. The
    // replaced file's ACL
    // is read through a descriptor opened for reading, or, where the file may
    // not be read, through /proc; where neither serves, the save fails.
    void refusedAttributeCalls_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<FaultCase>("row");
        const QString moreAccess = QStringLiteral("the new file would give more access than the file it replaces, "
                                                  "and the filesystem does not let it give less: ")
                                   + reason(EPERM);
        const FaultCase cases[] = {
            {"ACL removal refused, none there", {{AttributeCall::RemoveAcl, EPERM}}, 0664, "", "", "", 0664, "",
             false},
            {"ACL removal refused, the new file inherits one",
             {{AttributeCall::RemoveAcl, EPERM}},
             0640,
             "",
             "u::rwx,u:65533:rwx,g::r-x,o::---",
             moreAccess,
             0,
             "",
             false},
            {"ACL setting refused", {{AttributeCall::SetAcl, ENOTSUP}}, 0660, "u:65533:rw-", "", "", 0660, "", false},
            {"replaced file not readable",
             {{AttributeCall::OpenOldFile, EACCES}},
             0640,
             "u:65533:r--",
             "",
             "",
             0640,
             "user::rw-,user:65533:r--,group::r--,mask::r--,other::---",
             false},
            {"replaced file's ACL unreadable",
             {{AttributeCall::OpenOldFile, EACCES}, {AttributeCall::ReadAclByName, ENOENT}},
             0640,
             "",
             "",
             QStringLiteral("cannot read the ACL of the file it replaces: ") + reason(EACCES),
             0,
             "",
             false},
        };
        std::vector<FaultCase> rows(std::begin(cases), std::end(cases));
        // Filesystems refuse a change of mode in any of these ways (an SFTP
        // server that refuses attribute changes, behind sshfs, with EACCES).
        // The save is staged: a file there comes out 0644, its mode less the
        // umask, a new one as touch makes it.
        for (const auto &[error, errorName] : {std::pair{EPERM, "EPERM"}, std::pair{EACCES, "EACCES"},
                                               std::pair{ENOSYS, "ENOSYS"}, std::pair{EOPNOTSUPP, "EOPNOTSUPP"}}) {
            const std::map<AttributeCall, int> refused{{AttributeCall::ChangeMode, error}};
            const QByteArray name = QByteArray("mode change refused (") + errorName + "), ";
            rows.push_back({name + "file there", refused, 0664, "", "", "", 0644, "", false});
            rows.push_back({name + "new file", refused, std::nullopt, "", "", "", 0, "", false});
            rows.push_back({name + "private file there", refused, 0600, "", "", "", 0600, "", false});
            rows.push_back({name + "new file, umask 077", refused, std::nullopt, "", "", "", 0, "", false, 077});
        }
        for (const char *format : {"csv", "xlsx", "xls"})
            for (const FaultCase &row : rows)
                QTest::addRow("%s, %s", format, row.name.constData()) << QString::fromLatin1(format) << row;
    }
    void refusedAttributeCalls()
    {
        QFETCH(QString, format);
        QFETCH(FaultCase, row);
        if (!row.oldAcl.isEmpty() || !row.folderAcl.isEmpty() || !row.savedAcl.isEmpty())
            if (const QString why = aclsUnavailable(); !why.isEmpty())
                QSKIP(qPrintable(why));
        const FileModeMask mask(row.mask);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString file = dir.filePath(QStringLiteral("data.") + format);
        const Attributes own{0, ::geteuid(), ::getegid()};
        std::optional<Attributes> old;
        if (row.oldMode) {
            old = Attributes{*row.oldMode, own.owner, own.group};
            QVERIFY(makeFile(file, *old));
            QVERIFY(row.oldAcl.isEmpty() || setAcl(file, row.oldAcl));
            old = attributes(file); // an ACL sets the group's bits to its mask
        }
        // The folder's default ACL comes last, so an old file has none of it.
        QVERIFY(row.folderAcl.isEmpty() || setAcl(dir.path(), row.folderAcl, AclKind::FolderDefault));
        const QString oldAcl = aclText(file);
        const std::optional<Identity> before = identity(file);
        const QStringList temporary = entries(QDir::tempPath());

        SaveOutcome outcome;
        bool writtenInPlace = false;
        {
            const AttributeFaults faults(row.faults);
            const SaveMoments moments([&](SaveMoment moment) {
                writtenInPlace = writtenInPlace || moment == SaveMoment::InPlaceJudged;
            });
            outcome = save(kNewRows, format, file);
        }
        QCOMPARE(entries(QDir::tempPath()), temporary);
        if (!row.failure.isEmpty()) {
            QCOMPARE(failure(outcome), QStringLiteral("cannot write ") + file + QStringLiteral(": ") + row.failure);
            QCOMPARE(filetest::readFile(file), kOldBytes);
            QCOMPARE(describe(attributes(file)), describe(old));
            QCOMPARE(aclText(file), oldAcl);
            QVERIFY(sameFile(identity(file), before));
            QCOMPARE(entries(dir.path()), QStringList{QFileInfo(file).fileName()});
            return;
        }
        QVERIFY2(succeeded(outcome, file), qPrintable(summary(outcome)));
        QString error;
        QCOMPARE(readBack(format, file, &error), savedText(format));
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(entries(dir.path()), QStringList{QFileInfo(file).fileName()});
        QCOMPARE(writtenInPlace, row.inPlace);
        if (row.oldMode)
            QCOMPARE(sameFile(identity(file), before), row.inPlace);
        if (row.savedMode == 0) {
            const QString touched = dir.filePath(QStringLiteral("touched"));
            QCOMPARE(QProcess::execute(QStringLiteral("touch"), {touched}), 0);
            QCOMPARE(describe(attributes(file)), describe(attributes(touched)));
        } else {
            QCOMPARE(describe(attributes(file)), describe(Attributes{row.savedMode, own.owner, own.group}));
        }
        if (row.savedAcl.isEmpty())
            QVERIFY2(!hasAccessAcl(file), qPrintable(aclText(file)));
        else
            QCOMPARE(aclText(file), row.savedAcl);
    }

    // ---- a system without /proc ---------------------------------------------------------------

    // In a container or chroot without /proc, the replaced file's ACL is
    // read through a descriptor opened for reading: a file whose ACL gives a
    // user rights and its group none keeps that ACL, bit for bit, and its
    // mode. One its owner may write but not read cannot be read that way:
    // the save fails, saying so, and replaces nothing. An .xlsx save, whose
    // writing library opens its file through /proc, says that it needs /proc
    // and replaces nothing.
    void savesWithoutProc_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<bool>("readable");
        for (const char *format : {"csv", "xlsx", "xls"})
            for (bool readable : {true, false})
                QTest::addRow("%s, %s", format, readable ? "readable file" : "write-only file")
                    << QString::fromLatin1(format) << readable;
    }
    void savesWithoutProc()
    {
        QFETCH(QString, format);
        QFETCH(bool, readable);
        // Apart from the child's temporary folder, its own folder too.
        const QString name = QStringLiteral("data/data.") + format;
        if (!isChild(Role::WithoutProc)) {
            if (::geteuid() != 0)
                QSKIP("/proc is taken away only as root");
            if (const QString why = aclsUnavailable(); !why.isEmpty())
                QSKIP(qPrintable(why));
            runInChild(Role::WithoutProc, [&](const QString &folder) {
                const QString file = QDir(folder).filePath(name);
                const QByteArray data = QFile::encodeName(QDir(folder).filePath(QStringLiteral("data")));
                return QDir(folder).mkdir(QStringLiteral("data"))
                       && ::chown(data.constData(), kUnprivilegedId, kUnprivilegedId) == 0
                       && makeFile(file, Attributes{0640, kUnprivilegedId, kUnprivilegedId})
                       && setAcl(file, readable ? QStringLiteral("u:65533:rw-,g::---")
                                                : QStringLiteral("u::-w-,u:65533:rw-,g::---"));
            });
            return;
        }
        const QString folder = qEnvironmentVariable(kFolderVariable);
        const QString file = QDir(folder).filePath(name);
        const QByteArray acl = aclBytes(file);
        const std::optional<Attributes> old = attributes(file);
        const std::optional<Identity> before = identity(file);
        QVERIFY(!acl.isEmpty());
        QVERIFY2(leaveProc(), qPrintable(reason(errno)));
        QVERIFY(!QFileInfo::exists(QStringLiteral("/proc/self")));
        QCOMPARE(::access(QFile::encodeName(file).constData(), R_OK) == 0, readable);

        const SaveOutcome outcome = save(kNewRows, format, file);
        if (format == QStringLiteral("xlsx") || !readable) {
            const QString why = format == QStringLiteral("xlsx")
                                    ? QStringLiteral("saving a workbook in this format needs /proc, which is not "
                                                     "mounted here")
                                    : QStringLiteral("cannot read the ACL of the file it replaces: ") + reason(EACCES);
            QCOMPARE(failure(outcome), QStringLiteral("cannot write ") + file + QStringLiteral(": ") + why);
            QVERIFY(sameFile(identity(file), before));
            QCOMPARE(identity(file)->size, before->size);
        } else {
            QVERIFY2(succeeded(outcome, file), qPrintable(summary(outcome)));
            QVERIFY(!sameFile(identity(file), before)); // replaced, not written in place
            QString error;
            QCOMPARE(loadBack(format, file, &error), (Rows{{"new", ""}, {"", "数据"}}));
            QVERIFY2(error.isEmpty(), qPrintable(error));
        }
        QCOMPARE(aclBytes(file), acl);
        QCOMPARE(describe(attributes(file)), describe(old));
        QCOMPARE(entries(QFileInfo(file).path()), QStringList{QFileInfo(file).fileName()});
    }

    // ---- FUSE mounts --------------------------------------------------------------------------

    // Mounts that show every file as another user's (as sshfs, NTFS or exFAT
    // drives often do) and refuse the saving user changes of modes and ACLs
    // there: with rights for all; with the files' own modes, so that the
    // folder the save makes, shown as the other user's, cannot be listed; or
    // every file as root's with mode 0777, as an exFAT drive mounted by root
    // shows it; and one that shows the files as theirs, but with rights for
    // all added to the modes it keeps (bindfs --perms=a+rw), and writes a
    // mode set there through as shown. A user who may write there saves, with
    // nothing left beside the file:
    // - where a new file shows what the saved one must (rights for all,
    //   root's 0777, a new file where rights are added), the save is staged
    //   (a new file) and nothing of it is changed, and a save that fails
    //   midway (at a file size limit) keeps the old file;
    // - where rights are added over a file there, the save is staged and
    //   sets nothing: the new file keeps its private mode, shown with the
    //   rights added;
    // - with own modes, where the folder the save makes cannot be listed, it
    //   writes as a plain write does, over the file there (the same file) or
    //   as a new file made as a plain create makes one, and sets no mode.
    // Underneath, the saved file is never wider than the one it replaced, or
    // than a plain create there. On a plain mount, which keeps a file removed
    // while open as a hidden file, a save that fails leaves nothing behind
    // either, and the old file as it was.
    void fuseMounts_data()
    {
        QTest::addColumn<QString>("format");
        // "rights for all", "own modes", "root's 0777", "rights added" or "plain"
        QTest::addColumn<QString>("mount");
        QTest::addColumn<bool>("exists");
        QTest::addColumn<bool>("failing"); // saved at a file size limit
        for (const char *format : {"csv", "xlsx", "xls"}) {
            for (const char *mount : {"rights for all", "own modes"})
                for (bool exists : {true, false})
                    QTest::addRow("%s, shown as another's with %s, %s", format, mount,
                                  exists ? "file there" : "new file")
                        << QString::fromLatin1(format) << QString::fromLatin1(mount) << exists << false;
            for (bool exists : {true, false})
                QTest::addRow("%s, shown as root's 0777, %s", format, exists ? "file there" : "new file")
                    << QString::fromLatin1(format) << QStringLiteral("root's 0777") << exists << false;
            for (bool exists : {true, false})
                QTest::addRow("%s, shown with rights added, %s", format, exists ? "file there" : "new file")
                    << QString::fromLatin1(format) << QStringLiteral("rights added") << exists << false;
            QTest::addRow("%s, shown as root's 0777, failing", format)
                << QString::fromLatin1(format) << QStringLiteral("root's 0777") << true << true;
            QTest::addRow("%s, plain, failing", format)
                << QString::fromLatin1(format) << QStringLiteral("plain") << true << true;
        }
    }
    void fuseMounts()
    {
        QFETCH(QString, format);
        QFETCH(QString, mount);
        QFETCH(bool, exists);
        QFETCH(bool, failing);
        const bool plain = mount == QStringLiteral("plain");
        const bool rootsForAll = mount == QStringLiteral("root's 0777");
        const bool ownModes = mount == QStringLiteral("own modes");
        const bool rightsAdded = mount == QStringLiteral("rights added");
        const Role role = failing ? Role::UnprivilegedFileSizeLimit : Role::Unprivileged;
        const QString name = QStringLiteral("data.") + format;
        if (!isChild(role)) {
            if (::geteuid() != 0)
                QSKIP("FUSE is mounted here only as root");
            // The mount's own folders, which the unprivileged child reaches
            // through links "mount" and "source" in its folder.
            const MountFolders folders(false);
            QVERIFY(folders.made);
            const QTemporaryDir &source = folders.source;
            const QTemporaryDir &mountPoint = folders.mountPoint;
            // A file the user may write where the mount shows the files' own
            // modes; one only its owner may use where rights are added.
            if (exists)
                QVERIFY(makeFile(QDir(source.path()).filePath(name),
                                 Attributes{ownModes ? 0666u : rightsAdded ? 0700u : 0640u, kUnprivilegedId,
                                            kUnprivilegedId}));
            QStringList options;
            if (rootsForAll)
                options << QStringLiteral("--chmod-deny") << QStringLiteral("--perms=0777")
                        << QStringLiteral("--force-user=root") << QStringLiteral("--force-group=root");
            else if (rightsAdded)
                options << QStringLiteral("--perms=a+rw");
            else if (!plain)
                options << QStringLiteral("--force-user=65533") << QStringLiteral("--force-group=65533");
            if (mount == QStringLiteral("rights for all"))
                options << QStringLiteral("--perms=a+rwX");
            const auto fuse = FuseMount::bindfs(source.path(), mountPoint.path(), options);
            if (!fuse->why.isEmpty())
                QSKIP(qPrintable(fuse->why));
            if (plain) {
                saveFailingOnMount(format, QDir(mountPoint.path()).filePath(name));
                return;
            }
            runOnMountInChild(role, mountPoint.path(), source.path());
            return;
        }
        const QDir mounted = childFolder(QStringLiteral("mount"));
        const QDir underneath = childFolder(QStringLiteral("source"));
        const QString file = mounted.filePath(name);
        QCOMPARE(attributes(mounted.path())->owner, rootsForAll || rightsAdded ? 0 : kOtherUserId);
        if (failing) {
            saveFailingOnMount(format, file);
            return;
        }
        const std::optional<Identity> before = identity(file);
        const std::optional<Attributes> old = attributes(file);
        const std::optional<Attributes> oldUnderneath = attributes(underneath.filePath(name));
        QCOMPARE(bool(before), exists);

        const SaveOutcome outcome = save(kNewRows, format, file);
        QVERIFY2(succeeded(outcome, file), qPrintable(summary(outcome)));
        QString error;
        QCOMPARE(readBack(format, file, &error), savedText(format));
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // What the mount shows, and what lies underneath, where it may show
        // rights the file does not have there.
        const std::optional<Attributes> saved = attributes(underneath.filePath(name));
        std::optional<Attributes> model = oldUnderneath;
        if (exists) {
            QCOMPARE(sameFile(identity(file), before), ownModes);
            QCOMPARE(describe(attributes(file)),
                     describe(rightsAdded ? Attributes{0666, old->owner, old->group} : *old));
            QCOMPARE(entries(mounted.path()), QStringList{name});
        } else {
            // touch cannot set the times of a file shown as another's.
            const QString plainCreate = mounted.filePath(QStringLiteral("plain"));
            QVERIFY(filetest::writeFile(plainCreate, "a plain create\n"));
            QCOMPARE(describe(attributes(file)), describe(attributes(plainCreate)));
            QCOMPARE(entries(mounted.path()), (QStringList{name, QStringLiteral("plain")}));
            model = attributes(underneath.filePath(QStringLiteral("plain")));
        }
        QVERIFY(saved && model);
        QCOMPARE(saved->owner, model->owner);
        QCOMPARE(saved->group, model->group);
        QVERIFY2((saved->mode & ~model->mode) == 0,
                 qPrintable(QStringLiteral("underneath ") + describe(saved) + QStringLiteral(", wider than ")
                            + describe(model)));
    }

    // A FAT drive through FUSE (fusefat, on an image that mkfs.vfat made;
    // Debian packages fusefat and dosfstools), which shows every file as
    // root's with mode 0700, refuses every change of mode, and refuses a
    // write that goes back in a file: every format saves there, over a file
    // or as a new one, and reads back, with nothing left beside it. The .xlsx
    // writing library, which goes back to fill in each part's header, writes
    // elsewhere; its workbook is copied in from start to end.
    void fatDriveThroughFuse_data() { addFormatAndExistenceRows("file there", "new file"); }
    void fatDriveThroughFuse()
    {
        QFETCH(QString, format);
        QFETCH(bool, exists);
        const FatDrive fat;
        if (!fat.why.isEmpty())
            QSKIP(qPrintable(fat.why));
        const QString drive = fat.path();
        const QString name = QStringLiteral("data.") + format;
        const QString file = QDir(drive).filePath(name);
        if (exists)
            QVERIFY(filetest::writeFile(file, kOldBytes));
        savesAlone(format, file, file);
    }

    // SFTP shares through sshfs, the server running as the saving user:
    // - one that refuses every change of attributes (sftp-server -P
    //   setstat,fsetstat, as hardened servers run it), answering a change of
    //   mode, and a truncation, with EACCES: the save is staged, its file
    //   made with its mode;
    // - under umask 0477, the folder the save makes opens, but the server
    //   lists it only once its owner's rights are given back: the save is
    //   staged.
    // Either way the file saves and reads back, with nothing left beside it.
    void sftpShares_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<bool>("refusing"); // else umask 0477
        QTest::addColumn<bool>("exists");
        for (const char *format : {"csv", "xlsx", "xls"})
            for (bool refusing : {true, false})
                for (bool exists : {true, false})
                    QTest::addRow("%s, %s, %s", format, refusing ? "server refusing changes" : "umask 477",
                                  exists ? "file there" : "new file")
                        << QString::fromLatin1(format) << refusing << exists;
    }
    void sftpShares()
    {
        QFETCH(QString, format);
        QFETCH(bool, refusing);
        QFETCH(bool, exists);
        const QString name = QStringLiteral("data.") + format;
        if (!isChild(Role::Unprivileged)) {
            if (::geteuid() != 0)
                QSKIP("FUSE is mounted here only as root");
            const MountFolders folders(true);
            QVERIFY(folders.made);
            const QTemporaryDir &source = folders.source;
            const QTemporaryDir &mountPoint = folders.mountPoint;
            if (exists)
                QVERIFY(makeFile(QDir(source.path()).filePath(name),
                                 Attributes{0644, kUnprivilegedId, kUnprivilegedId}));
            const SftpShare share(source.path(), mountPoint.path(), kUnprivilegedId,
                                  refusing ? QStringList{QStringLiteral("-P"), QStringLiteral("setstat,fsetstat")}
                                           : QStringList());
            if (!share.why.isEmpty())
                QSKIP(qPrintable(share.why));
            runOnMountInChild(Role::Unprivileged, mountPoint.path(), source.path());
            return;
        }
        const QDir mounted = childFolder(QStringLiteral("mount"));
        const QString file = mounted.filePath(name);
        const QString underneath = childFolder(QStringLiteral("source")).filePath(name);
        const std::optional<Identity> before = identity(underneath);
        const QStringList temporary = entries(QDir::tempPath());

        SaveOutcome outcome;
        {
            const FileModeMask mask(refusing ? 022 : 0477);
            outcome = save(kNewRows, format, file);
        }
        QVERIFY2(succeeded(outcome, file), qPrintable(summary(outcome)));
        QCOMPARE(entries(mounted.path()), QStringList{name});
        QCOMPARE(entries(QDir::tempPath()), temporary);
        if (exists)
            QVERIFY(!sameFile(identity(underneath), before)); // replaced
        // A new file under umask 0477 is its owner's to write only, as touch makes it.
        if (!refusing && !exists) {
            QCOMPARE(describe(attributes(underneath)), describe(Attributes{0200, kUnprivilegedId, kUnprivilegedId}));
            QVERIFY(QFile::setPermissions(underneath, QFile::ReadOwner | QFile::WriteOwner));
        }
        QString error;
        QCOMPARE(readBack(format, underneath, &error), savedText(format));
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }

    // Drives where a plain write keeps the file's mode and the save must not
    // make it wider, and where a save written in place must hold the table
    // and nothing else:
    // - an SFTP server that refuses every change of attributes (sftp-server
    //   -P setstat,fsetstat, through sshfs), and bindfs adding rights for all
    //   to the modes it keeps (--perms=a+rw) over a 0700 file: a save that
    //   fails midway (at a file size limit) keeps the old file byte for byte;
    // - on both, another user's file, which the save writes in place (a
    //   staged file could not keep its owner), removed as the save opens it:
    //   the save writes the file its open made there, as a plain write does,
    //   with the mode of a plain create, so its owner reads it underneath;
    // - bindfs giving new files modes of their own (group and others may
    //   read) over a 0700 file, as a GVfs FTP share shows a file it did not
    //   list (0700) beside a file the save makes there (0644): the save
    //   succeeds;
    // - a full FAT drive through FUSE (fusefat), which refuses the save's
    //   folder, so the file is written in place, and answers its truncation
    //   without making it: the save refuses, the old file kept, or holds
    //   exactly the table, never the table followed by the old file's end.
    // A save that succeeds holds the table, and the file underneath is no
    // wider than the one it replaced.
    void replacingOnDrives_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("drive"); // "refusing SFTP server", "rights added", "new files 0644" or "full FAT"
        QTest::addColumn<QString>("what");  // "fails midway", "file removed" or "saves"
        for (const char *format : {"csv", "xlsx", "xls"}) {
            // An .xlsx workbook, made whole in the temporary folder first,
            // meets the file size limit there.
            const QStringList cases[] = {{"refusing SFTP server", "fails midway"},
                                         {"rights added", "fails midway"},
                                         {"refusing SFTP server", "file removed"},
                                         {"rights added", "file removed"},
                                         {"new files 0644", "saves"}};
            for (const QStringList &row : cases)
                if (row[1] != QStringLiteral("fails midway") || qstrcmp(format, "xlsx") != 0)
                    QTest::addRow("%s, %s, %s", format, qPrintable(row[0]), qPrintable(row[1]))
                        << QString::fromLatin1(format) << row[0] << row[1];
        }
        // fusefat's truncation there keeps the old file's first cluster (2
        // KiB) for the descriptor open before, and frees none: only a file
        // that fits in it can be written, as with a plain write.
        QTest::newRow("csv, full FAT, saves") << QStringLiteral("csv") << QStringLiteral("full FAT")
                                              << QStringLiteral("saves");
    }
    void replacingOnDrives()
    {
        QFETCH(QString, format);
        QFETCH(QString, drive);
        QFETCH(QString, what);
        const bool sftp = drive == QStringLiteral("refusing SFTP server");
        const bool failing = what == QStringLiteral("fails midway");
        const bool removed = what == QStringLiteral("file removed");
        const Role role = failing ? Role::UnprivilegedFileSizeLimit : Role::Unprivileged;
        const QString name = QStringLiteral("data.") + format;
        if (drive == QStringLiteral("full FAT")) {
            saveOnFullFatDrive(format);
            return;
        }
        if (!isChild(role)) {
            if (::geteuid() != 0)
                QSKIP("FUSE is mounted here only as root");
            const MountFolders folders(sftp);
            QVERIFY(folders.made);
            const QTemporaryDir &source = folders.source;
            const QTemporaryDir &mountPoint = folders.mountPoint;
            const Attributes file = removed ? Attributes{0666, kOtherUserId, kOtherUserId}
                                            : Attributes{sftp ? 0644u : 0700u, kUnprivilegedId, kUnprivilegedId};
            QVERIFY(makeFile(QDir(source.path()).filePath(name), file));
            std::unique_ptr<SftpShare> share;
            std::unique_ptr<FuseMount> fuse;
            if (sftp)
                share = std::make_unique<SftpShare>(source.path(), mountPoint.path(), kUnprivilegedId,
                                                    QStringList{QStringLiteral("-P"), QStringLiteral("setstat,fsetstat")});
            else
                fuse = FuseMount::bindfs(source.path(), mountPoint.path(),
                                         {drive == QStringLiteral("rights added")
                                              ? QStringLiteral("--perms=a+rw")
                                              : QStringLiteral("--create-with-perms=gof+r")});
            if (const QString why = share ? share->why : fuse->why; !why.isEmpty())
                QSKIP(qPrintable(why));
            runOnMountInChild(role, mountPoint.path(), source.path());
            return;
        }
        const QDir mounted = childFolder(QStringLiteral("mount"));
        const QString file = mounted.filePath(name);
        const QString underneath = childFolder(QStringLiteral("source")).filePath(name);
        if (failing) {
            saveFailingOnMount(format, file);
            return;
        }
        const std::optional<Attributes> replaced = attributes(underneath);
        QVERIFY(replaced);
        if (drive == QStringLiteral("new files 0644")) {
            QCOMPARE(replaced->mode, mode_t(0700));
            QVERIFY(filetest::writeFile(mounted.filePath(QStringLiteral("plain")), "a plain create\n"));
            QCOMPARE(attributes(mounted.filePath(QStringLiteral("plain")))->mode, mode_t(0644));
            QVERIFY(QFile::remove(mounted.filePath(QStringLiteral("plain"))));
        }
        bool removedAsOpened = false;
        SaveOutcome outcome;
        {
            const SaveMoments moments([&](SaveMoment moment) {
                if (removed && moment == SaveMoment::InPlaceJudged)
                    removedAsOpened = QFile::remove(file);
            });
            outcome = save(kNewRows, format, file);
        }
        QCOMPARE(removedAsOpened, removed);
        QVERIFY2(succeeded(outcome, file), qPrintable(summary(outcome)));
        QCOMPARE(entries(mounted.path()), QStringList{name});
        QString error;
        QCOMPARE(readBack(format, underneath, &error), savedText(format));
        QVERIFY2(error.isEmpty(), qPrintable(error));
        const std::optional<Attributes> saved = attributes(underneath);
        QVERIFY2(saved && (saved->mode & ~replaced->mode) == 0,
                 qPrintable(QStringLiteral("underneath ") + describe(saved) + QStringLiteral(", wider than ")
                            + describe(replaced)));
    }

    // An SFTP share through sshfs into a folder of another server user that
    // everybody may write and that has the sticky bit (as /tmp on the
    // server), holding that user's file (0666), saved by root with the
    // system's guard against files planted in shared folders on
    // (fs.protected_regular=1, as systemd sets it). The server refuses to
    // replace the other user's file there: the save writes it in place, as
    // a plain write does, keeping its owner and mode, with nothing left
    // beside it.
    void stickyFolderOnSftpShare_data() { addFormatRows(); }
    void stickyFolderOnSftpShare()
    {
        QFETCH(QString, format);
        if (::geteuid() != 0)
            QSKIP("FUSE is mounted here only as root");
        const SystemSetting guard("protected_regular", "1");
        if (!guard.why.isEmpty())
            QSKIP(qPrintable(QStringLiteral("the system's guard cannot be set here: ") + guard.why));
        const MountFolders folders(false);
        QVERIFY(folders.made);
        const QString name = QStringLiteral("data.") + format;
        const QString underneath = QDir(folders.source.path()).filePath(name);
        const Attributes theirs{0666, kOtherUserId, kOtherUserId};
        QVERIFY(makeStickyFolderWithFile(folders.source.path(), name, theirs));
        const SftpShare share(folders.source.path(), folders.mountPoint.path(), kUnprivilegedId, {});
        if (!share.why.isEmpty())
            QSKIP(qPrintable(share.why));
        const std::optional<Identity> before = identity(underneath);
        savesAlone(format, QDir(folders.mountPoint.path()).filePath(name), underneath);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(sameFile(identity(underneath), before)); // written in place
        QCOMPARE(describe(attributes(underneath)), describe(theirs));
    }

    // Such a folder on a drive that makes every new file its server user's,
    // played by the tests' own FUSE drive (faultfs): there the system's
    // guard, on the kernels that apply it to a file the open itself made,
    // refuses the open of a new file as another user's. What the save learns
    // of a new file, and of its own folder, it learns in that folder, which
    // has no sticky bit: the file saves, over another user's file or new, and
    // nothing is left beside it.
    void fileMadeForServerUserInStickyFolder_data() { addFormatAndExistenceRows("their file there", "new file"); }
    void fileMadeForServerUserInStickyFolder()
    {
        QFETCH(QString, format);
        QFETCH(bool, exists);
        if (::geteuid() != 0)
            QSKIP("FUSE is mounted here only as root");
        const MountFolders folders(false);
        QVERIFY(folders.made);
        const QString name = QStringLiteral("data.") + format;
        const QString underneath = QDir(folders.source.path()).filePath(name);
        QVERIFY(makeStickyFolderWithFile(folders.source.path(), exists ? name : QString(),
                                         Attributes{0666, kOtherUserId, kOtherUserId}));
        const auto drive = faultDrive(folders, {QStringLiteral("--made-as=") + celltext::intText(kUnprivilegedId),
                                                QStringLiteral("--sticky-made-refused")});
        if (!drive->why.isEmpty())
            QSKIP(qPrintable(drive->why));
        // The drive's own answer to a plain create there, as the guard's.
        QVERIFY(!filetest::writeFile(QDir(folders.mountPoint.path()).filePath(QStringLiteral("plain")), "plain\n"));
        QVERIFY(QFile::remove(QDir(folders.source.path()).filePath(QStringLiteral("plain"))));
        savesAlone(format, QDir(folders.mountPoint.path()).filePath(name), underneath);
    }

    // Drives that take no staging folder, played by a FUSE drive of the
    // tests' own (faultfs) over a folder of root's:
    // - one that refuses every new folder with EIO, as a GVfs FTP share
    //   does where its server stores files but makes no folder;
    // - that share as gvfsd-fuse shows it, which also refuses to open a file
    //   for writing unless the open empties it (EOPNOTSUPP);
    // - one that refuses new folders as a folder the user may not write does
    //   (EACCES) and opens files for writing only to empty them;
    // - one that refuses them as a read-only folder does (EROFS), which says
    //   nothing of the file, mounted writable there in a container, say.
    // Every format saves there, as a plain write does: over the file there
    // (the same file, its mode kept) or as a new file made as a plain create
    // makes it, with nothing left beside it.
    void drivesTakingNoStaging_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<int>("mkdirError");
        QTest::addColumn<bool>("writeOnlyEmptied");
        QTest::addColumn<bool>("exists");
        for (const char *format : {"csv", "xlsx", "xls"}) {
            for (bool exists : {true, false}) {
                const char *what = exists ? "file there" : "new file";
                QTest::addRow("%s, folders refused with EIO, %s", format, what)
                    << QString::fromLatin1(format) << EIO << false << exists;
                QTest::addRow("%s, GVfs FTP share, %s", format, what)
                    << QString::fromLatin1(format) << EIO << true << exists;
            }
            QTest::addRow("%s, folders refused with EACCES, writes emptying, file there", format)
                << QString::fromLatin1(format) << EACCES << true << true;
            QTest::addRow("%s, read-only folders, file there", format)
                << QString::fromLatin1(format) << EROFS << false << true;
        }
    }
    void drivesTakingNoStaging()
    {
        QFETCH(QString, format);
        QFETCH(int, mkdirError);
        QFETCH(bool, writeOnlyEmptied);
        QFETCH(bool, exists);
        if (::geteuid() != 0)
            QSKIP("FUSE is mounted here only as root");
        const MountFolders folders(false);
        QVERIFY(folders.made);
        const QString name = QStringLiteral("data.") + format;
        const QString underneath = QDir(folders.source.path()).filePath(name);
        const Attributes old{0640, 0, 0};
        if (exists)
            QVERIFY(makeFile(underneath, old));
        QStringList arguments{QStringLiteral("--mkdir-error=") + celltext::intText(mkdirError)};
        if (writeOnlyEmptied)
            arguments << QStringLiteral("--write-only-emptied");
        const auto drive = faultDrive(folders, arguments);
        if (!drive->why.isEmpty())
            QSKIP(qPrintable(drive->why));
        const QString file = QDir(folders.mountPoint.path()).filePath(name);
        if (writeOnlyEmptied && exists) {
            QFile plain(file);
            QVERIFY(!plain.open(QIODevice::WriteOnly | QIODevice::Append));
        }
        const std::optional<Identity> before = identity(underneath);
        savesAlone(format, file, underneath);
        if (QTest::currentTestFailed())
            return;
        if (exists) {
            QVERIFY(sameFile(identity(underneath), before));
            QCOMPARE(describe(attributes(underneath)), describe(old));
        } else {
            const QString plainCreate = QDir(folders.mountPoint.path()).filePath(QStringLiteral("plain"));
            QVERIFY(filetest::writeFile(plainCreate, "a plain create\n"));
            QCOMPARE(describe(attributes(file)), describe(attributes(plainCreate)));
        }
    }

    // Drives that refuse a step of the staging, played by faultfs over a
    // folder of root's that everybody may write, with the sticky bit (as
    // /tmp): the save's folder, or the replacement of the target.
    // - A refusal for lack of room (a full drive or quota) fails the save
    //   with that reason, and says that the drive needs room for the new
    //   file beside the old one: written in place instead, a file would be
    //   cut short where the drive is full. The old file stays as it was.
    // - A file with two names there is written in place, as a plain write
    //   writes it, only where everyone who may change names there (here,
    //   everyone) may write it now, so that a link planted there reaches no
    //   file its maker could not change, whatever fs.protected_hardlinks
    //   says now. Elsewhere another user may have linked the name to another
    //   file of the saving user's: the save fails, saying why and naming the
    //   drive's own reason, and both names keep the old content.
    // Nothing is left beside the file.
    void stagingRefusedOnDrive_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("option");
        QTest::addColumn<QByteArray>("setting"); // fs.protected_hardlinks; empty: as it is, one name
        QTest::addColumn<int>("mode");           // the file's
        QTest::addColumn<QString>("why");        // after "cannot write FILE: "; empty where it saves
        const auto refusedWith = [](const char *step, int error) {
            return QStringLiteral("--") + QString::fromLatin1(step) + QStringLiteral("-error=")
                   + celltext::intText(error);
        };
        const QString room = QStringLiteral("; the save writes the new file beside the old one, which it keeps until "
                                            "the new one is complete, so the drive needs room for both");
        const QString linked = QStringLiteral("the file has other names, and everyone may change names in the folder "
                                              "but not everyone may write the file, so one of its names may be a link "
                                              "planted by a user who may not write the file; it is not written in "
                                              "place, and it cannot be replaced either, as the drive refuses ");
        const QString instead = QStringLiteral("; save it under another name or in another folder");
        for (const char *format : {"csv", "xls"}) {
            const QString named = QString::fromLatin1(format);
            QTest::addRow("%s, folders refused with EDQUOT", format)
                << named << refusedWith("mkdir", EDQUOT) << QByteArray() << 0644 << reason(EDQUOT) + room;
            QTest::addRow("%s, replacement refused with ENOSPC", format)
                << named << refusedWith("rename", ENOSPC) << QByteArray() << 0644 << reason(ENOSPC) + room;
            QTest::addRow("%s, two names, links guarded, folders refused with EIO", format)
                << named << refusedWith("mkdir", EIO) << QByteArray("1") << 0644
                << linked + QStringLiteral("a new folder there: ") + reason(EIO) + instead;
            QTest::addRow("%s, two names, links guarded, replacement refused with EPERM", format)
                << named << refusedWith("rename", EPERM) << QByteArray("1") << 0644
                << linked + QStringLiteral("to replace it: ") + reason(EPERM) + instead;
            QTest::addRow("%s, two names, folders refused with EROFS", format)
                << named << refusedWith("mkdir", EROFS) << QByteArray("0") << 0644
                << linked + QStringLiteral("a new folder there: ") + reason(EROFS) + instead;
            QTest::addRow("%s, two names everybody may write, links unguarded, folders refused with EIO", format)
                << named << refusedWith("mkdir", EIO) << QByteArray("0") << 0666 << QString();
            QTest::addRow("%s, two names everybody may write, links unguarded, replacement refused with EPERM",
                          format)
                << named << refusedWith("rename", EPERM) << QByteArray("0") << 0666 << QString();
        }
    }
    void stagingRefusedOnDrive()
    {
        QFETCH(QString, format);
        QFETCH(QString, option);
        QFETCH(QByteArray, setting);
        QFETCH(int, mode);
        QFETCH(QString, why);
        if (::geteuid() != 0)
            QSKIP("FUSE is mounted here only as root");
        std::optional<SystemSetting> guard;
        if (!setting.isEmpty()) {
            guard.emplace("protected_hardlinks", setting);
            if (!guard->why.isEmpty())
                QSKIP(qPrintable(QStringLiteral("fs.protected_hardlinks cannot be set here: ") + guard->why));
        }
        const MountFolders folders(false);
        QVERIFY(folders.made);
        QVERIFY(::chmod(QFile::encodeName(folders.source.path()).constData(), 01777) == 0);
        const QString name = QStringLiteral("data.") + format;
        const QDir source(folders.source.path());
        QVERIFY(makeFile(source.filePath(name), Attributes{mode_t(mode), 0, 0}));
        QStringList names{name};
        if (!setting.isEmpty()) {
            QVERIFY(::link(QFile::encodeName(source.filePath(name)).constData(),
                           QFile::encodeName(source.filePath(QStringLiteral("other"))).constData())
                    == 0);
            names << QStringLiteral("other");
        }
        const auto drive = faultDrive(folders, {option});
        if (!drive->why.isEmpty())
            QSKIP(qPrintable(drive->why));
        const QString file = QDir(folders.mountPoint.path()).filePath(name);
        const QStringList temporary = entries(QDir::tempPath());

        const SaveOutcome outcome = save(kNewRows, format, file);
        if (why.isEmpty()) {
            QVERIFY2(succeeded(outcome, file), qPrintable(summary(outcome)));
            for (const QString &each : names) {
                QString error;
                QCOMPARE(readBack(format, source.filePath(each), &error), savedText(format));
                QVERIFY2(error.isEmpty(), qPrintable(error));
            }
        } else {
            QCOMPARE(failure(outcome), QStringLiteral("cannot write ") + file + QStringLiteral(": ") + why);
            for (const QString &each : names)
                QCOMPARE(filetest::readFile(source.filePath(each)), kOldBytes);
        }
        QCOMPARE(entries(source.path()), names);
        QCOMPARE(entries(QDir::tempPath()), temporary);
    }

    // A writable file mounted into a folder mounted read-only, as a
    // container is given its files (mount --bind of the folder, remounted
    // read-only, and of the file over its name there): nothing can be
    // staged beside the file, which is written in place, as a plain write
    // writes it, keeping its inode, with nothing made. The file itself
    // mounted read-only is refused, naming the reason, and stays as it was.
    // A file with a second name mounted so into a folder of another user
    // is no link planted there: it is written in place, both names showing
    // the table.
    void readOnlyFolderWithWritableFile_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<bool>("fileReadOnly");
        QTest::addColumn<bool>("twoNames");
        for (const char *format : {"csv", "xlsx", "xls"}) {
            QTest::addRow("%s, writable file", format) << QString::fromLatin1(format) << false << false;
            QTest::addRow("%s, read-only file", format) << QString::fromLatin1(format) << true << false;
        }
        QTest::newRow("csv, writable file with two names, another user's folder")
            << QStringLiteral("csv") << false << true;
    }
    void readOnlyFolderWithWritableFile()
    {
        QFETCH(QString, format);
        QFETCH(bool, fileReadOnly);
        QFETCH(bool, twoNames);
        if (!runsHere(Role::OwnMounts))
            return;
        const QDir dir(qEnvironmentVariable(kFolderVariable));
        for (const char *folder : {"folder", "view", "rw"})
            QVERIFY(dir.mkdir(QLatin1String(folder)));
        const QString name = QStringLiteral("t.") + format;
        const QString placeholder = dir.filePath(QStringLiteral("folder/") + name);
        const QString real = dir.filePath(QStringLiteral("rw/") + name);
        const QString file = dir.filePath(QStringLiteral("view/") + name);
        QVERIFY(filetest::writeFile(placeholder, "placeholder\n"));
        QVERIFY(filetest::writeFile(real, kOldBytes));
        QStringList realNames{name};
        if (twoNames) {
            const QString second = QStringLiteral("second.") + format;
            QVERIFY(::link(QFile::encodeName(real).constData(),
                           QFile::encodeName(dir.filePath(QStringLiteral("rw/") + second)).constData())
                    == 0);
            QVERIFY(::chmod(QFile::encodeName(real).constData(), 0644) == 0);
            QVERIFY(::chown(QFile::encodeName(dir.filePath(QStringLiteral("folder"))).constData(), kOtherUserId,
                            kOtherUserId)
                    == 0);
            realNames.append(second);
            realNames.sort();
        }
        const auto mount = [](const QString &source, const QString &target, unsigned long flags) {
            return ::mount(source.isEmpty() ? nullptr : QFile::encodeName(source).constData(),
                           QFile::encodeName(target).constData(), nullptr, flags, nullptr)
                   == 0;
        };
        constexpr unsigned long kReadOnly = MS_REMOUNT | MS_BIND | MS_RDONLY;
        if (!mount(dir.filePath(QStringLiteral("folder")), dir.filePath(QStringLiteral("view")), MS_BIND)
            || !mount(QString(), dir.filePath(QStringLiteral("view")), kReadOnly) || !mount(real, file, MS_BIND)
            || (fileReadOnly && !mount(QString(), file, kReadOnly)))
            QSKIP(qPrintable(QStringLiteral("the tests cannot bind-mount here: ") + reason(errno)));
        const std::optional<Identity> before = identity(real);
        const QStringList temporary = entries(QDir::tempPath());

        const SaveOutcome outcome = save(kNewRows, format, file);
        if (fileReadOnly) {
            QVERIFY2(failedWriting(outcome, file, EROFS), qPrintable(summary(outcome)));
            QCOMPARE(filetest::readFile(real), kOldBytes);
        } else {
            QVERIFY2(succeeded(outcome, file), qPrintable(summary(outcome)));
            for (const QString &each : realNames) {
                QString error;
                QCOMPARE(readBack(format, dir.filePath(QStringLiteral("rw/") + each), &error), savedText(format));
                QVERIFY2(error.isEmpty(), qPrintable(error));
            }
            QVERIFY(sameFile(identity(real), before));
        }
        QCOMPARE(filetest::readFile(placeholder), QByteArray("placeholder\n"));
        QCOMPARE(entries(dir.filePath(QStringLiteral("view"))), QStringList{name});
        QCOMPARE(entries(dir.filePath(QStringLiteral("rw"))), realNames);
        QCOMPARE(entries(QDir::tempPath()), temporary);
    }

    // ---- the system's guard against links in shared folders -------------------------------------

    // With the system's guard on (fs.protected_symlinks=1, Debian's default),
    // a link at the end of a path in a shared folder with the sticky bit is
    // followed only by its owner, but one in the middle of a path is walked
    // by everybody. A save through another user's link to a folder of the
    // saving user's, there, walks it as a plain write does, and succeeds.
    void folderLinkUnderTheSystemsGuard_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<bool>("unprivileged");
        for (bool unprivileged : {false, true})
            for (const char *format : {"csv", "xlsx", "xls"})
                QTest::addRow("%s, %s", unprivileged ? "user" : "root", format)
                    << QString::fromLatin1(format) << unprivileged;
    }
    void folderLinkUnderTheSystemsGuard()
    {
        QFETCH(QString, format);
        QFETCH(bool, unprivileged);
        const uid_t saver = unprivileged ? kUnprivilegedId : 0;
        std::optional<SystemSetting> guard;
        if (!isChild(Role::Unprivileged) && ::geteuid() == 0) {
            guard.emplace("protected_symlinks", "1");
            if (!guard->why.isEmpty())
                QSKIP(qPrintable(QStringLiteral("the system's guard cannot be set here: ") + guard->why));
        }
        // A folder "shared" of a third user that everybody may write, with
        // the sticky bit, holding another user's link "theirs" to the saving
        // user's folder "mine".
        const auto prepare = [&](const QString &folder) {
            const QDir dir(folder);
            for (const auto &[name, mode, user] :
                 {std::tuple{"shared", 01777, kFolderOwnerId}, std::tuple{"mine", 0755, saver}}) {
                const QByteArray path = QFile::encodeName(dir.filePath(QLatin1String(name)));
                if (!dir.mkdir(QLatin1String(name)) || ::chown(path.constData(), user, user) != 0
                    || ::chmod(path.constData(), mode_t(mode)) != 0)
                    return false;
            }
            return makeLink(dir.filePath(QStringLiteral("mine")), dir.filePath(QStringLiteral("shared/theirs")),
                            kOtherUserId);
        };
        std::optional<QTemporaryDir> here;
        const std::optional<QString> folder = preparedFolder(unprivileged, Role::Unprivileged, prepare, here);
        if (!folder)
            return;
        const QDir dir(*folder);
        const QByteArray link = QFile::encodeName(dir.filePath(QStringLiteral("shared/theirs")));
        const int opened = ::open(link.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (opened >= 0)
            ::close(opened);
        if (opened >= 0 || errno != EACCES)
            QSKIP("the system's guard does not refuse the link at the end of a path here");
        QVERIFY(filetest::writeFile(dir.filePath(QStringLiteral("shared/theirs/plain.txt")), "a plain write\n"));
        const QString file = dir.filePath(QStringLiteral("shared/theirs/data.") + format);

        const SaveOutcome outcome = save(kNewRows, format, file);
        QVERIFY2(succeeded(outcome, file), qPrintable(summary(outcome)));
        QString error;
        QCOMPARE(readBack(format, dir.filePath(QStringLiteral("mine/data.") + format), &error), savedText(format));
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(entries(dir.filePath(QStringLiteral("mine"))),
                 (QStringList{QStringLiteral("data.") + format, QStringLiteral("plain.txt")}));
        QVERIFY(QFileInfo(QString::fromLocal8Bit(link)).isSymLink());
    }

private:
    // Saves the small table to `file`: the save succeeds, the file's folder
    // holds it alone, the temporary folder what it held before, and the file
    // read at `underneath` (the same file, below its mount) holds the table.
    void savesAlone(const QString &format, const QString &file, const QString &underneath)
    {
        const QStringList temporary = entries(QDir::tempPath());
        const SaveOutcome outcome = save(kNewRows, format, file);
        QVERIFY2(succeeded(outcome, file), qPrintable(summary(outcome)));
        QCOMPARE(entries(QFileInfo(file).path()), QStringList{QFileInfo(file).fileName()});
        QCOMPARE(entries(QDir::tempPath()), temporary);
        QString error;
        QCOMPARE(readBack(format, underneath, &error), savedText(format));
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }

    // Saves a large table over the file at `file` on a mount under a file
    // size limit, and the save fails, leaving the old file and nothing else.
    void saveFailingOnMount(const QString &format, const QString &file)
    {
        QVERIFY(filetest::writeFile(file, kOldBytes));
        const QString folder = QFileInfo(file).path();
        const QStringList temporary = entries(QDir::tempPath());
        const Rows rows = bigRows();
        SaveOutcome outcome;
        {
            const FileSizeLimit limit(kFileSizeLimit);
            outcome = save(rows, format, file);
        }
        QVERIFY2(failedWriting(outcome, file, EFBIG), qPrintable(summary(outcome)));
        QCOMPARE(filetest::readFile(file), kOldBytes);
        QCOMPARE(entries(folder), QStringList{QFileInfo(file).fileName()});
        QCOMPARE(entries(QDir::tempPath()), temporary);
    }

    // Saves over a file on a full FAT drive through FUSE, as root (who alone
    // may use such a mount here). The old file is longer than the table's
    // file, and holds a line that it never does.
    void saveOnFullFatDrive(const QString &format)
    {
        const FatDrive fat;
        if (!fat.why.isEmpty())
            QSKIP(qPrintable(fat.why));
        const QString drive = fat.path();
        const QString file = QDir(drive).filePath(QStringLiteral("data.") + format);
        const QByteArray oldLine("a line of the old file\r\n");
        const QByteArray old = oldLine.repeated(1000);
        QVERIFY(filetest::writeFile(file, old));
        {
            QFile filler(QDir(drive).filePath(QStringLiteral("filler")));
            QVERIFY(filler.open(QIODevice::WriteOnly));
            const QByteArray block(64 * 1024, 'f');
            while (filler.write(block) == block.size() && filler.flush()) {
            }
        }

        const SaveOutcome outcome = save(kNewRows, format, file);
        const QByteArray bytes = filetest::readFile(file);
        // The drive keeps the entry of the folder it refused to make, in a
        // root folder that holds a fixed number of entries.
        QCOMPARE(entries(drive), (QStringList{QStringLiteral("data.") + format, QStringLiteral("filler")}));
        if (!failure(outcome).isNull()) {
            QCOMPARE(failure(outcome), QStringLiteral("cannot write ") + file
                                           + QStringLiteral(": the drive did not empty the file, so nothing was "
                                                            "written into it"));
            QVERIFY(bytes == old);
            return;
        }
        QVERIFY2(succeeded(outcome, file), qPrintable(summary(outcome)));
        QVERIFY2(!bytes.contains(oldLine), qPrintable(QStringLiteral("the old file's end follows the table: ")
                                                      + celltext::intText(bytes.size()) + QStringLiteral(" bytes")));
        QString error;
        QCOMPARE(readBack(format, file, &error), savedText(format));
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }

    std::optional<QTemporaryDir> m_temporaryFolder;
};

QTEST_MAIN(TestFileSaveSystems)
#include "test_file_save_systems.moc"
