// Where a save writes and what it says when the system refuses, in all three
// formats: files private to the user while they are written, whatever the
// umask; the target's mode (less the set-id bits), owner, group and ACL kept,
// taken from the file replaced; a new file made as the kernel makes one;
// another user who swaps the save's private folder the instant it is made or
// moves it aside while the save runs, or swaps a file written in place before
// the save opens it; a program that moves every new file away at once; two
// saves of one file at once; a target the user may not write; a folder the
// user may not write, or an immutable one; another user's file in a shared
// folder with the sticky bit; a target that is no regular file (a named pipe
// with or without a reader); chains of symbolic links, and other users' links
// in shared folders; a file with two names in a folder of another user's
// where nothing can be staged; names as long as the system allows; a file
// size limit, a disk that runs full, no descriptor left, and the .xlsx
// library's own temporary files cut short.
// Permissions mean nothing to root, so as root the permission rows run again
// in a child process of this program as an unprivileged user; a file size
// limit and a small full filesystem likewise exist only in a child process.
// Another user acts at one exact moment of a save through the save's test
// hook, from a process of their own that the test starts.

#include "sheetgrid/savefiles.h"
#include "sheetgrid/savetarget.h"
#include "sheetgrid/xlsxwrite.h"

#include "savefixture.h"

#include <QElapsedTimer>

#include <atomic>
#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <tuple>

#include <dirent.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/vfs.h>

using namespace savetest;

namespace {

// A named pipe "pipe.<format>" alone in a folder of its own.
struct NamedPipe
{
    explicit NamedPipe(const QString &format)
        : path(folder.filePath(QStringLiteral("pipe.") + format)), name(QFile::encodeName(path))
    {
    }

    // Makes the pipe; false where it could not be made.
    [[nodiscard]] bool make() const { return folder.isValid() && ::mkfifo(name.constData(), 0600) == 0; }
    // Its end for reading, opened without waiting for a writer; -1 where it cannot be opened.
    int openReader() const { return ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC); }
    // Whether it is still a named pipe.
    bool isPipe() const
    {
        struct stat info {};
        return ::lstat(name.constData(), &info) == 0 && S_ISFIFO(info.st_mode);
    }

    const QTemporaryDir folder;
    const QString path;
    const QByteArray name;
};

// Keeps the calling thread on one of the processors it may run on, for the
// life of the object.
class OneProcessor
{
public:
    OneProcessor()
    {
        if (::sched_getaffinity(0, sizeof m_before, &m_before) != 0)
            return;
        for (int processor = 0; processor < CPU_SETSIZE; ++processor)
            if (CPU_ISSET(processor, &m_before)) {
                cpu_set_t one;
                CPU_ZERO(&one);
                CPU_SET(processor, &one);
                if (::sched_setaffinity(0, sizeof one, &one) == 0)
                    m_processor = processor;
                return;
            }
    }
    ~OneProcessor()
    {
        if (m_processor >= 0)
            ::sched_setaffinity(0, sizeof m_before, &m_before);
    }
    OneProcessor(const OneProcessor &) = delete;
    OneProcessor &operator=(const OneProcessor &) = delete;

    // The processor, or -1 where the thread could not be kept on one.
    int processor() const { return m_processor; }

private:
    cpu_set_t m_before{};
    int m_processor = -1;
};

// The process may open no descriptor numbered `limit` or above for the life
// of the object, as under a shell's "ulimit -n".
class DescriptorLimit
{
public:
    explicit DescriptorLimit(rlim_t limit)
    {
        set = ::getrlimit(RLIMIT_NOFILE, &m_before) == 0;
        const rlimit lowered{limit, m_before.rlim_max};
        set = set && ::setrlimit(RLIMIT_NOFILE, &lowered) == 0;
    }
    ~DescriptorLimit()
    {
        if (set)
            ::setrlimit(RLIMIT_NOFILE, &m_before);
    }
    DescriptorLimit(const DescriptorLimit &) = delete;
    DescriptorLimit &operator=(const DescriptorLimit &) = delete;

    bool set = false;

private:
    rlimit m_before{};
};

// A row of savedFileAttributes: who saves over which file (none: a new one),
// with which ACLs, under which umask, and what the saved file is.
struct AttributeCase
{
    const char *name = "";
    bool unprivileged = false; // else root, in this process
    std::optional<Attributes> old;
    QString oldAcl;    // entries added to the old file's ACL
    QString folderAcl; // the folder's default ACL
    mode_t mask = 022;
    Attributes saved;
    QString savedAcl; // as aclText() gives it; empty: no ACL beyond the mode
};

// Lists folders and everything below them over and over, from a thread of its
// own, while a save runs, and stat()s every entry that was not there when it
// started. Records each sighting of one that others may read, write or enter.
class PrivacyWatcher
{
public:
    struct Sighting
    {
        std::string path;
        mode_t mode = 0;
        bool isFile = false;
        off_t size = 0;
    };

    explicit PrivacyWatcher(const QStringList &roots)
    {
        for (const QString &root : roots)
            m_roots.push_back(QFile::encodeName(root).toStdString());
        scan([this](const std::string &path, const struct stat &) { m_old.insert({path, true}); });
        m_thread = std::thread([this] {
            while (!m_stop.load())
                scan([this](const std::string &path, const struct stat &info) { look(path, info); });
        });
    }
    ~PrivacyWatcher() { stop(); }
    PrivacyWatcher(const PrivacyWatcher &) = delete;
    PrivacyWatcher &operator=(const PrivacyWatcher &) = delete;

    // Ends the watch; the results below are complete from then on.
    void stop()
    {
        m_stop.store(true);
        if (m_thread.joinable())
            m_thread.join();
    }

    // Every new entry's path, and every sighting of one open to others.
    std::map<std::string, bool> seen;
    std::vector<Sighting> open;

private:
    template<typename Visit> void scan(const Visit &visit)
    {
        std::vector<std::string> folders = m_roots;
        while (!folders.empty()) {
            const std::string folder = folders.back();
            folders.pop_back();
            DIR *listing = ::opendir(folder.c_str());
            if (listing == nullptr)
                continue; // gone meanwhile
            while (const dirent *entry = ::readdir(listing)) {
                const std::string name = entry->d_name;
                if (name == "." || name == "..")
                    continue;
                struct stat info {};
                if (::fstatat(::dirfd(listing), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0)
                    continue;
                const std::string path = folder + "/" + name;
                visit(path, info);
                if (S_ISDIR(info.st_mode) && std::find(m_roots.begin(), m_roots.end(), path) == m_roots.end())
                    folders.push_back(path);
            }
            ::closedir(listing);
        }
    }

    void look(const std::string &path, const struct stat &info)
    {
        if (m_old.count(path) != 0)
            return;
        seen.insert({path, true});
        if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0)
            open.push_back({path, mode_t(info.st_mode & 07777), S_ISREG(info.st_mode), info.st_size});
    }

    std::vector<std::string> m_roots;
    std::map<std::string, bool> m_old;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// What another user does to a save's private folder at `path` (python3;
// arguments: the folder, what to put in its place, a file to link to, and
// "reach" or not): first, where asked to, try to reach into it (list it, put
// a link or a file of theirs into it), printing "reached <how>" for each try
// that works; then rename it aside to "<path>.moved" and, unless the second
// argument is "nothing", make a folder of theirs (mode 0755) in its place,
// "empty" or holding under the staging name a "file" or a "link" to the third
// argument. Prints "swapped" once done. relink() puts a hard link to `victim`
// in the place of `target`.
const char *const kIntrusion = R"(
import os, sys
def intrude(path, replacement, victim, reach):
    def attempt(how, action):
        try:
            action()
            print('reached', how, flush=True)
        except PermissionError:
            pass
    if reach == 'reach':
        attempt('list', lambda: os.listdir(path))
        attempt('link', lambda: os.symlink(victim, os.path.join(path, 'new.part')))
        attempt('file', lambda: open(os.path.join(path, 'theirs'), 'wb').close())
    os.rename(path, path + '.moved')
    if replacement != 'nothing':
        os.mkdir(path)
        os.chmod(path, 0o755)
        staged = os.path.join(path, 'new.part')
        if replacement == 'link':
            os.symlink(victim, staged)
        elif replacement == 'file':
            with open(staged, 'wb') as out:
                out.write(b'a file of another user\n')
    print('swapped', os.path.basename(path), flush=True)
def relink(target, victim, how='hard'):
    os.unlink(target)
    if how == 'symbolic':
        os.symlink(victim, target)
    else:
        os.link(victim, target)
    print('relinked', flush=True)
def substitute(path, mine):
    os.rename(path, path + '.moved')
    os.rename(mine, path)
    print('swapped', os.path.basename(path), flush=True)
)";

// The bytes of the other user's file that kIntrusion puts in place.
const QByteArray kTheirBytes("a file of another user\n");

// A python3 text literal of `text`.
QString pythonText(const QString &text)
{
    QString quoted = text;
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

// Another user in a process of their own, who runs python3 calls of
// kIntrusion's functions on request while the one who asks waits: so another
// user acts at one exact moment of a save, also where the saving process may
// not become another user. A request is a file "request" in an exchange
// folder that both may write, the answer (what the call printed) a file
// "answer" there.
class OtherUser
{
public:
    // `exchange` must exist and be writable by both.
    OtherUser(uid_t user, const QString &exchange)
    {
        static const QString script = QString::fromLatin1(kIntrusion) + QStringLiteral(R"(
import contextlib, io, time
exchange = sys.argv[1]
request, answer = os.path.join(exchange, 'request'), os.path.join(exchange, 'answer')
print('ready', flush=True)
while True:
    try:
        with open(request) as given:
            call = given.read()
    except FileNotFoundError:
        time.sleep(0.001)
        continue
    os.unlink(request)
    printed = io.StringIO()
    try:
        with contextlib.redirect_stdout(printed):
            exec(call)
    except Exception as error:
        printed.write('failed: %r\n' % error)
    with open(answer + '.part', 'w') as out:
        out.write(printed.getvalue())
    os.rename(answer + '.part', answer)
)");
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.setChildProcessModifier([user] {
            if (!becomeUser(user))
                ::_exit(kRoleRefused);
        });
        m_process.start(filetest::pythonProgram(), {QStringLiteral("-c"), script, exchange});
    }
    ~OtherUser()
    {
        m_process.kill();
        m_process.waitForFinished();
    }
    OtherUser(const OtherUser &) = delete;
    OtherUser &operator=(const OtherUser &) = delete;

    // Whether the process is ready for requests; else output() or refused() tells why.
    bool waitUntilReady()
    {
        while (!m_output.contains("ready\n")) {
            if (!m_process.waitForReadyRead(kChildTimeoutMs))
                return false;
            m_output += m_process.readAll();
        }
        return true;
    }

    // Whether it ended because it could not become the other user.
    bool refused()
    {
        m_process.waitForFinished(kChildTimeoutMs);
        return m_process.state() == QProcess::NotRunning && m_process.exitStatus() == QProcess::NormalExit
               && m_process.exitCode() == kRoleRefused;
    }

    QString output() const { return QString::fromUtf8(m_output); }

    // From any process that may write `exchange`: has the other user run
    // `call` and waits for it; what the call printed, or nothing where no
    // answer came.
    static std::optional<QString> ask(const QString &exchange, const QString &call)
    {
        const QDir folder(exchange);
        const QString answer = folder.filePath(QStringLiteral("answer"));
        const QString request = folder.filePath(QStringLiteral("request"));
        const QString partial = request + QStringLiteral(".part");
        if (!filetest::writeFile(partial, call.toUtf8()) || !QFile::rename(partial, request))
            return std::nullopt;
        QElapsedTimer waited;
        waited.start();
        while (!QFileInfo::exists(answer)) {
            if (waited.elapsed() > kChildTimeoutMs)
                return std::nullopt;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        const QString printed = QString::fromUtf8(filetest::readFile(answer));
        QFile::remove(answer);
        return printed;
    }

private:
    QProcess m_process;
    QByteArray m_output;
};

// Saves `rows` as `format` at `path`, running `act` the first time the save
// reaches `moment`; `acted` is what `act` returned, or says that the save
// never reached the moment.
SaveOutcome saveActingAt(tablefile::testing::SaveMoment moment, const std::function<QString()> &act,
                         const Rows &rows, const QString &format, const QString &path, QString *acted)
{
    *acted = QStringLiteral("the save never reached the moment");
    bool reached = false;
    tablefile::testing::setSaveMomentHook([&](tablefile::testing::SaveMoment now) {
        if (now == moment && !reached) {
            reached = true;
            *acted = act();
        }
    });
    SaveOutcome outcome = save(rows, format, path);
    tablefile::testing::setSaveMomentHook({});
    return outcome;
}

// The private folder ".kurvix-XXXXXX" that a save made in `folder`: the one
// such folder there not moved aside; empty where there is none or several.
QString stagingFolderIn(const QString &folder)
{
    QStringList found;
    for (const QString &name : QDir(folder).entryList({QStringLiteral(".kurvix-*")},
                                                      QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot))
        if (!name.endsWith(QStringLiteral(".moved")))
            found << name;
    return found.size() == 1 ? QDir(folder).filePath(found.first()) : QString();
}

// Has the other user behind `exchange` run `call` where a save's private
// folder in `folder` stands for "{}", and returns what it printed ("no private
// folder" where there is none).
QString askAboutStagingFolder(const QString &exchange, const QString &folder, QString call)
{
    const QString staging = stagingFolderIn(folder);
    if (staging.isEmpty())
        return QStringLiteral("no private folder");
    return OtherUser::ask(exchange, call.replace(QStringLiteral("{}"), pythonText(staging)))
        .value_or(QStringLiteral("no answer"));
}

// A folder "exchange" in `folder` that every user may write, for OtherUser,
// and `folder` open to others to pass through.
[[nodiscard]] bool makeExchange(const QString &folder, QString *exchange)
{
    *exchange = QDir(folder).filePath(QStringLiteral("exchange"));
    return ::chmod(QFile::encodeName(folder).constData(), 0755) == 0 && QDir(folder).mkdir(QStringLiteral("exchange"))
           && ::chmod(QFile::encodeName(*exchange).constData(), 0777) == 0;
}

// Runs the python3 `script` with `args`, as another user, kUnprivilegedId,
// where `otherUser`; its exit code (kRoleRefused where it could not become
// that user), with what it wrote in `output`.
int runPythonAs(bool otherUser, const QString &script, const QStringList &args, QString *output)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    if (otherUser)
        process.setChildProcessModifier([] {
            if (!becomeUnprivileged())
                ::_exit(kRoleRefused);
        });
    process.start(filetest::pythonProgram(), QStringList{QStringLiteral("-c"), script} + args);
    if (!process.waitForFinished(kChildTimeoutMs)) {
        process.kill();
        process.waitForFinished();
        *output = QStringLiteral("python3 did not finish: ") + process.errorString();
        return -1;
    }
    *output = QString::fromUtf8(process.readAll());
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

// In `dir`, which others may enter but not change, a folder "shared" of the
// other user, kUnprivilegedId, without a sticky bit: root saves there, and
// that user may rename and replace whatever root makes in it.
[[nodiscard]] bool makeOtherUsersFolder(const QTemporaryDir &dir, QString *shared)
{
    *shared = dir.filePath(QStringLiteral("shared"));
    return dir.isValid()
           && QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                    | QFile::ExeGroup | QFile::ExeOther)
           && QDir(dir.path()).mkdir(QStringLiteral("shared"))
           && ::chown(QFile::encodeName(*shared).constData(), kUnprivilegedId, kUnprivilegedId) == 0;
}

// A row where another user acts at a moment of a save, its folder as
// preparedFolder() gives it (for an `unprivileged` saver or root): an exchange
// folder for OtherUser, a folder "shared" of mode `sharedMode` holding the
// file `name` (below the folder) with the attributes `target`, and a file
// "victim" with the attributes `victim`; `other` is started as `user`.
std::optional<QString> sharedFolderRow(bool unprivileged, mode_t sharedMode, const QString &name,
                                       const Attributes &target, const Attributes &victim, uid_t user,
                                       std::optional<OtherUser> &other, std::optional<QTemporaryDir> &here)
{
    const auto prepare = [&](const QString &folder) {
        const QDir dir(folder);
        QString exchange;
        if (!makeExchange(folder, &exchange) || !dir.mkdir(QStringLiteral("shared"))
            || ::chmod(QFile::encodeName(dir.filePath(QStringLiteral("shared"))).constData(), sharedMode) != 0
            || !makeFile(dir.filePath(name), target) || !makeFile(dir.filePath(QStringLiteral("victim")), victim))
            return false;
        other.emplace(user, exchange);
        return other->waitUntilReady();
    };
    return preparedFolder(unprivileged, Role::Unprivileged, prepare, here);
}

// A row of sharedFolderLinks: where a link to a file of the saving user's
// lies, whose it is, whether the save goes through another link of the
// user's first, and whether the chain is followed.
struct LinkCase
{
    enum Owner { Saver, Another, FolderOwner };
    const char *name = "";
    bool sticky = true; // in a folder that everybody may write, with the sticky bit; else without it
    Owner owner = Saver;
    bool throughOwnLink = false;
    bool followed = false;
};

// Uses up what the drive holding `folder` has left: its space, with a file
// "filler" (unless `spaceLeft`), then its inodes, with empty files
// "inode-N", of which one goes again where `oneInodeLeft`. False where the
// drive never said it was full.
[[nodiscard]] bool useUpDrive(const QString &folder, bool spaceLeft, bool oneInodeLeft)
{
    const QDir dir(folder);
    if (!spaceLeft) {
        const int filler = ::open(QFile::encodeName(dir.filePath(QStringLiteral("filler"))).constData(),
                                  O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (filler < 0)
            return false;
        const QByteArray block(4096, 'f');
        while (::write(filler, block.constData(), std::size_t(block.size())) > 0) {
        }
        const int error = errno;
        ::close(filler);
        if (error != ENOSPC)
            return false;
    }
    QString last;
    for (int n = 0;; ++n) {
        const QString name = dir.filePath(QStringLiteral("inode-") + celltext::intText(n));
        const int made = ::open(QFile::encodeName(name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (made < 0)
            return errno == ENOSPC && !last.isEmpty() && (!oneInodeLeft || QFile::remove(last));
        ::close(made);
        last = name;
    }
}

// Sets the immutable flag of a folder for the life of the object, where the
// process may and the filesystem keeps it.
class ImmutableFolder
{
public:
    explicit ImmutableFolder(const QString &path)
        : m_folder(::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        int flags = 0;
        if (m_folder < 0 || ::ioctl(m_folder, FS_IOC_GETFLAGS, &flags) != 0) {
            why = reason(errno);
            return;
        }
        flags |= FS_IMMUTABLE_FL;
        if (::ioctl(m_folder, FS_IOC_SETFLAGS, &flags) != 0)
            why = reason(errno);
    }
    ~ImmutableFolder()
    {
        int flags = 0;
        if (why.isEmpty() && ::ioctl(m_folder, FS_IOC_GETFLAGS, &flags) == 0) {
            flags &= ~FS_IMMUTABLE_FL;
            ::ioctl(m_folder, FS_IOC_SETFLAGS, &flags);
        }
        if (m_folder >= 0)
            ::close(m_folder);
    }
    ImmutableFolder(const ImmutableFolder &) = delete;
    ImmutableFolder &operator=(const ImmutableFolder &) = delete;

    // Why the flag could not be set; empty where it is set.
    QString why;

private:
    int m_folder;
};

} // namespace

Q_DECLARE_METATYPE(LinkCase)
Q_DECLARE_METATYPE(AttributeCase)
Q_DECLARE_METATYPE(std::optional<savetest::Role>)

class TestFileSaves : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { startSaveTests(m_temporaryFolder); }

    // ---- files private while they are written ---------------------------------------------

    // A long save watched from another thread: no file or folder that it makes,
    // beside the target or in the temporary folder, is ever open to others,
    // except the complete staging file, which takes the target's mode just
    // before it takes the target's place.
    void filesArePrivateWhileWritten_data() { addFormatAndExistenceRows("private file there", "new file"); }
    void filesArePrivateWhileWritten()
    {
        QFETCH(QString, format);
        QFETCH(bool, exists);
        const FileModeMask mask(022); // a new file is readable by all
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // A folder that everybody may list, as home folders often are.
        QVERIFY(QFile::setPermissions(dir.path(), kReadOnlyFolder | QFile::WriteOwner | QFile::WriteUser));
        const QString file = dir.filePath(QStringLiteral("data.") + format);
        const Attributes own{0600, ::geteuid(), ::getegid()};
        if (exists)
            QVERIFY(makeFile(file, own));
        const Rows rows = randomRows(format == QStringLiteral("xls") ? 65536 : 100000); // as many as a sheet holds
        const QStringList temporary = entries(QDir::tempPath());

        PrivacyWatcher watcher({dir.path(), QDir::tempPath()});
        const SaveOutcome outcome = save(rows, format, file);
        watcher.stop();

        QVERIFY2(succeeded(outcome, file), qPrintable(summary(outcome)));
        const std::optional<Attributes> saved = attributes(file);
        QCOMPARE(describe(saved), describe(Attributes{mode_t(exists ? 0600 : 0644), own.owner, own.group}));
        const qint64 size = QFileInfo(file).size();
        const std::string target = QFile::encodeName(file).toStdString();
        for (const PrivacyWatcher::Sighting &sighting : watcher.open) {
            const bool complete = sighting.isFile && sighting.mode == saved->mode && sighting.size == size;
            QVERIFY2(sighting.path == target || complete,
                     qPrintable(QString::fromStdString(sighting.path) + QStringLiteral(" was seen as ")
                                + describe(Attributes{sighting.mode, 0, 0}) + QStringLiteral(" with ")
                                + celltext::intText(sighting.size) + QStringLiteral(" bytes")));
        }
        if (format == QStringLiteral("xlsx")) {
            const bool stagingSeen = std::any_of(watcher.seen.begin(), watcher.seen.end(), [](const auto &entry) {
                return QString::fromStdString(entry.first).endsWith(QStringLiteral(".part"));
            });
            QVERIFY2(stagingSeen, "the watch never saw the staging workbook");
        }
        QCOMPARE(entries(dir.path()), QStringList{QFileInfo(file).fileName()});
        QCOMPARE(entries(QDir::tempPath()), temporary);
    }

    // ---- mode, owner, group and ACL of a saved file -------------------------------------------

    // A replaced file keeps its mode without the set-id bits, its access ACL
    // (or has none where it had none), and its owner and group where the user
    // may set them: root any, another user the group when it is one of theirs.
    // Otherwise the new file is the user's with their own group, as any file
    // they make, and the rights of the old file's group pass to no group. A
    // new file is as any new file there: as touch makes it, under the umask or
    // the folder's default ACL.
    void savedFileAttributes_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<AttributeCase>("row");
        const Attributes othersFile{0640, kUnprivilegedId, kSharedGroupId};
        const Attributes readOnly{0444, 0, 0};
        const std::optional<Attributes> newFile;
        const AttributeCase cases[] = {
            {"root over 640 of another user and group", false, othersFile, "", "", 022, othersFile, ""},
            {"root over 444 of root", false, readOnly, "", "", 022, readOnly, ""},
            {"user over their file of a group of theirs", true, Attributes{0640, kUnprivilegedId, kSharedGroupId}, "",
             "", 022, Attributes{0640, kUnprivilegedId, kSharedGroupId}, ""},
            {"user over another user's file of a group of theirs", true,
             Attributes{0664, kOtherUserId, kSharedGroupId}, "", "", 022,
             Attributes{0664, kUnprivilegedId, kSharedGroupId}, ""},
            {"user over their file of a group not theirs", true, Attributes{0644, kUnprivilegedId, 0}, "", "", 022,
             Attributes{0604, kUnprivilegedId, kUnprivilegedId}, ""},
            // Set-id bits, with and without a change of owner; a sticky bit stays.
            {"root over 6777 of another user and group", false, Attributes{06777, kUnprivilegedId, kSharedGroupId},
             "", "", 022, Attributes{0777, kUnprivilegedId, kSharedGroupId}, ""},
            {"root over 4755 of root", false, Attributes{04755, 0, 0}, "", "", 022, Attributes{0755, 0, 0}, ""},
            {"root over 1644 of root", false, Attributes{01644, 0, 0}, "", "", 022, Attributes{01644, 0, 0}, ""},
            {"user over another user's 6777 file of a group of theirs", true,
             Attributes{06777, kOtherUserId, kSharedGroupId}, "", "", 022,
             Attributes{0777, kUnprivilegedId, kSharedGroupId}, ""},
            {"user over their 2770 file of a group not theirs", true, Attributes{02770, kUnprivilegedId, 0}, "", "",
             022, Attributes{0700, kUnprivilegedId, kUnprivilegedId}, ""},
            // Access ACLs of replaced files.
            {"root over a file whose ACL names a user", false, Attributes{0660, 0, 0}, "u:65533:rw-", "", 022,
             Attributes{0660, 0, 0}, "user::rw-,user:65533:rw-,group::rw-,mask::rw-,other::---"},
            {"root over a file without ACL in a folder with a default ACL", false, Attributes{0640, 0, 0}, "",
             "u::rwx,u:65533:rwx,g::rwx,o::---", 022, Attributes{0640, 0, 0}, ""},
            {"user over their file with an ACL, of a group not theirs", true, Attributes{0640, kUnprivilegedId, 0},
             "u:65533:r--", "", 022, Attributes{0640, kUnprivilegedId, kUnprivilegedId},
             "user::rw-,user:65533:r--,group::---,mask::r--,other::---"},
            // New files.
            {"new file, umask 022", false, newFile, "", "", 022, Attributes{0644, 0, 0}, ""},
            {"new file, umask 077", false, newFile, "", "", 077, Attributes{0600, 0, 0}, ""},
            {"new file, umask 002", false, newFile, "", "", 002, Attributes{0664, 0, 0}, ""},
            // A umask that takes the owner's own rights.
            {"new file, umask 277", false, newFile, "", "", 0277, Attributes{0400, 0, 0}, ""},
            {"user's new file, umask 277", true, newFile, "", "", 0277,
             Attributes{0400, kUnprivilegedId, kUnprivilegedId}, ""},
            {"user's new file, umask 222", true, newFile, "", "", 0222,
             Attributes{0444, kUnprivilegedId, kUnprivilegedId}, ""},
            {"user over their 644 file, umask 277", true, Attributes{0644, kUnprivilegedId, kUnprivilegedId}, "", "",
             0277, Attributes{0644, kUnprivilegedId, kUnprivilegedId}, ""},
            {"user over their 644 file, umask 477", true, Attributes{0644, kUnprivilegedId, kUnprivilegedId}, "", "",
             0477, Attributes{0644, kUnprivilegedId, kUnprivilegedId}, ""},
            {"new file, default ACL without others", false, newFile, "", "u::rwx,g::rwx,o::---", 022,
             Attributes{0660, 0, 0}, ""},
            {"new file, default ACL naming a user", false, newFile, "", "u::rwx,u:65533:r-x,g::r-x,o::---", 022,
             Attributes{0640, 0, 0}, "user::rw-,user:65533:r-x,group::r-x,mask::r--,other::---"},
        };
        for (const char *format : {"csv", "xlsx", "xls"})
            for (const AttributeCase &row : cases)
                QTest::addRow("%s, %s", format, row.name) << QString::fromLatin1(format) << row;
    }
    void savedFileAttributes()
    {
        QFETCH(QString, format);
        QFETCH(AttributeCase, row);
        // In a folder of the saving user's own, apart from the child's
        // folder, which is its temporary folder as well.
        const QString name = QStringLiteral("data/data.") + format;
        const uid_t user = row.unprivileged ? kUnprivilegedId : 0;
        const auto prepare = [&](const QString &folder) {
            const QDir dir(folder);
            const QString data = dir.filePath(QStringLiteral("data"));
            const QString file = dir.filePath(name);
            // The folder's default ACL comes last, so an old file has none of it.
            return dir.mkdir(QStringLiteral("data")) && ::chown(QFile::encodeName(data).constData(), user, user) == 0
                   && (!row.old || makeFile(file, *row.old)) && (row.oldAcl.isEmpty() || setAcl(file, row.oldAcl))
                   && (row.folderAcl.isEmpty() || setAcl(data, row.folderAcl, AclKind::FolderDefault));
        };
        if (!isChild(Role::UnprivilegedInGroup) && ::geteuid() == 0
            && (!row.oldAcl.isEmpty() || !row.folderAcl.isEmpty() || !row.savedAcl.isEmpty()))
            if (const QString why = aclsUnavailable(); !why.isEmpty())
                QSKIP(qPrintable(why));
        std::optional<QTemporaryDir> here;
        const std::optional<QString> folder =
            preparedFolder(row.unprivileged, Role::UnprivilegedInGroup, prepare, here);
        if (!folder)
            return;
        const QString file = QDir(*folder).filePath(name);
        QCOMPARE(describe(attributes(file)), describe(row.old));
        const FileModeMask mask(row.mask);

        const SaveOutcome outcome = save(kNewRows, format, file);
        QVERIFY2(succeeded(outcome, file), qPrintable(summary(outcome)));
        QCOMPARE(describe(attributes(file)), describe(row.saved));
        if (row.savedAcl.isEmpty())
            QVERIFY2(!hasAccessAcl(file), qPrintable(aclText(file)));
        else
            QCOMPARE(aclText(file), row.savedAcl);
        QString error;
        QCOMPARE(readBack(format, file, &error), savedText(format));
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(entries(QFileInfo(file).path()), QStringList{QFileInfo(file).fileName()});
        if (!row.old) { // as touch makes a file there
            const QString touched = QDir(*folder).filePath(QStringLiteral("data/touched"));
            QCOMPARE(QProcess::execute(QStringLiteral("touch"), {touched}), 0);
            QCOMPARE(describe(attributes(file)), describe(attributes(touched)));
            QCOMPARE(hasAccessAcl(file), hasAccessAcl(touched));
            if (hasAccessAcl(touched))
                QCOMPARE(aclText(file), aclText(touched));
        }
    }

    // A folder with the set-group-ID bit, as a team's shared folder is, gives
    // every new file in it its own group: a new file saved there gets that
    // group, and the mode, that touch gives one there, whoever saves it:
    // root, a member of the group, or a user outside it (in a folder
    // everybody may write).
    void setGroupIdFolderGivesItsGroup_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("saver"); // "root", "member" or "outsider"
        for (const char *format : {"csv", "xlsx", "xls"})
            for (const char *saver : {"root", "member", "outsider"})
                QTest::newRow((QByteArray(format) + ", " + saver).constData())
                    << QString::fromLatin1(format) << QString::fromLatin1(saver);
    }
    void setGroupIdFolderGivesItsGroup()
    {
        QFETCH(QString, format);
        QFETCH(QString, saver);
        const bool outsider = saver == QStringLiteral("outsider");
        const auto prepare = [&](const QString &folder) {
            const QByteArray team = QFile::encodeName(QDir(folder).filePath(QStringLiteral("team")));
            return QDir(folder).mkdir(QStringLiteral("team")) && ::chown(team.constData(), 0, kSharedGroupId) == 0
                   && ::chmod(team.constData(), outsider ? 02777 : 02775) == 0;
        };
        std::optional<QTemporaryDir> here;
        const std::optional<QString> folder =
            preparedFolder(saver != QStringLiteral("root"), outsider ? Role::Unprivileged : Role::UnprivilegedInGroup,
                           prepare, here);
        if (!folder)
            return;
        const QDir team(QDir(*folder).filePath(QStringLiteral("team")));
        const QString file = team.filePath(QStringLiteral("data.") + format);
        const QString touched = team.filePath(QStringLiteral("touched"));
        const FileModeMask mask(022);

        const SaveOutcome outcome = save(kNewRows, format, file);
        QVERIFY2(succeeded(outcome, file), qPrintable(summary(outcome)));
        QCOMPARE(QProcess::execute(QStringLiteral("touch"), {touched}), 0);
        QCOMPARE(attributes(touched)->group, kSharedGroupId);
        QCOMPARE(describe(attributes(file)), describe(attributes(touched)));
        QString error;
        QCOMPARE(readBack(format, file, &error), savedText(format));
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(entries(team.path()), (QStringList{QFileInfo(file).fileName(), QStringLiteral("touched")}));
    }

    // The mode a replaced file passes on is that of the file the save
    // replaces, found in the folder the save holds open: should the folder's
    // name lead elsewhere by the time the save completes, to a folder holding
    // a bait of mode 0666 under the target's name, the saved file still gets
    // the replaced file's 0600, and the bait stays as it was.
    void attributesComeFromTheFileReplaced_data() { addFormatRows(); }
    void attributesComeFromTheFileReplaced()
    {
        QFETCH(QString, format);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString folder = dir.filePath(QStringLiteral("data"));
        const QString moved = dir.filePath(QStringLiteral("moved"));
        const QString name = QStringLiteral("table.") + format;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("data")));
        QVERIFY(makeFile(QDir(folder).filePath(name), Attributes{0600, ::geteuid(), ::getegid()}));
        const Attributes bait{0666, ::geteuid(), ::getegid()};
        QString acted;
        const SaveOutcome outcome = saveActingAt(
            tablefile::testing::SaveMoment::StagingFileMade,
            [&] {
                const bool moved = QDir(dir.path()).rename(QStringLiteral("data"), QStringLiteral("moved"))
                                   && QDir(dir.path()).mkdir(QStringLiteral("data"))
                                   && makeFile(QDir(folder).filePath(name), bait);
                return QString::fromLatin1(moved ? "moved" : "could not move the folder");
            },
            kNewRows, format, QDir(folder).filePath(name), &acted);
        QCOMPARE(acted, QStringLiteral("moved"));
        QVERIFY2(succeeded(outcome, QDir(folder).filePath(name)), qPrintable(summary(outcome)));
        const QString saved = QDir(moved).filePath(name);
        QCOMPARE(describe(attributes(saved)), describe(Attributes{0600, ::geteuid(), ::getegid()}));
        QString error;
        QCOMPARE(readBack(format, saved, &error), savedText(format));
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(describe(attributes(QDir(folder).filePath(name))), describe(bait));
        QCOMPARE(filetest::readFile(QDir(folder).filePath(name)), kOldBytes);
        QCOMPARE(entries(moved), QStringList{name});
    }

    // ---- permissions (as an unprivileged user) -------------------------------------------

    void readOnlyTargetIsRefused_data() { addFormatRows(); }
    void readOnlyTargetIsRefused()
    {
        QFETCH(QString, format);
        if (!runsHere(Role::Unprivileged))
            return;
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString file = dir.filePath(QStringLiteral("old.") + format);
        QVERIFY(filetest::writeFile(file, kOldBytes));
        QVERIFY(QFile::setPermissions(file, kReadOnly));
        QVERIFY2(::access(QFile::encodeName(file).constData(), W_OK) != 0, "this user may write a read-only file");

        const SaveOutcome outcome = save(kNewRows, format, file);
        QVERIFY2(failedFor(outcome, EACCES), qPrintable(summary(outcome)));
        QCOMPARE(filetest::readFile(file), kOldBytes);
        QCOMPARE(QFile::permissions(file), kReadOnly);
        QCOMPARE(entries(dir.path()), QStringList{QFileInfo(file).fileName()});
    }

    // A folder that refuses new entries: one the user may not write, or one
    // that refuses them to everybody, root too (an immutable one). A file
    // there that the user may write is written in place, the same file, its
    // mode kept; a new file cannot be made there.
    void folderRefusingNewEntries_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<bool>("exists");
        QTest::addColumn<bool>("immutable"); // else read-only, as an unprivileged user
        for (const char *format : {"csv", "xlsx", "xls"})
            for (bool immutable : {false, true})
                for (bool exists : {true, false})
                    QTest::addRow("%s, %s, %s", format, immutable ? "immutable" : "read-only",
                                  exists ? "file there" : "new file")
                        << QString::fromLatin1(format) << exists << immutable;
    }
    void folderRefusingNewEntries()
    {
        QFETCH(QString, format);
        QFETCH(bool, exists);
        QFETCH(bool, immutable);
        if (!immutable && !runsHere(Role::Unprivileged))
            return;
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString file = dir.filePath(QStringLiteral("data.") + format);
        if (exists)
            QVERIFY(filetest::writeFile(file, kOldBytes));
        const QFile::Permissions fileMode = QFile::permissions(file);
        struct stat before {};
        QVERIFY(!exists || ::lstat(QFile::encodeName(file).constData(), &before) == 0);
        std::optional<ModeRestorer> restorer;
        std::optional<ImmutableFolder> refusing;
        if (immutable) {
            refusing.emplace(dir.path());
            if (!refusing->why.isEmpty())
                QSKIP(qPrintable(QStringLiteral("no immutable folder here: ") + refusing->why));
        } else {
            restorer.emplace(dir.path());
            QVERIFY(QFile::setPermissions(dir.path(), kReadOnlyFolder));
            QVERIFY2(::access(QFile::encodeName(dir.path()).constData(), W_OK) != 0,
                     "this user may write a read-only folder");
        }
        const QStringList temporary = entries(QDir::tempPath());

        const SaveOutcome outcome = save(kNewRows, format, file);
        if (exists) {
            QVERIFY2(succeeded(outcome, file), qPrintable(summary(outcome)));
            QString error;
            QCOMPARE(readBack(format, file, &error), savedText(format));
            QVERIFY2(error.isEmpty(), qPrintable(error));
            QCOMPARE(QFile::permissions(file), fileMode);
            struct stat after {};
            QVERIFY(::lstat(QFile::encodeName(file).constData(), &after) == 0);
            QCOMPARE(after.st_ino, before.st_ino);
            QCOMPARE(entries(dir.path()), QStringList{QFileInfo(file).fileName()});
        } else {
            QVERIFY2(failedFor(outcome, immutable ? EPERM : EACCES), qPrintable(summary(outcome)));
            QVERIFY(entries(dir.path()).isEmpty());
        }
        // Nor is a staged copy left behind.
        QCOMPARE(entries(QDir::tempPath()), temporary);
    }

    // A writable target in a folder the user may not write, written in place
    // until the disk is full: the device that always is, in the read-only /dev.
    void inPlaceWriteOnFullDevice_data() { addFormatRows(); }
    void inPlaceWriteOnFullDevice()
    {
        QFETCH(QString, format);
        if (!runsHere(Role::Unprivileged))
            return;
        const QString device = QStringLiteral("/dev/full");
        if (!QFileInfo(device).isWritable())
            QSKIP("no writable /dev/full here");
        // Never as a user who could replace the device by a file.
        QVERIFY(::geteuid() != 0);
        QVERIFY(::access("/dev", W_OK) != 0);

        const SaveOutcome outcome = save(kNewRows, format, device);
        QVERIFY2(failedFor(outcome, ENOSPC), qPrintable(summary(outcome)));
        QVERIFY(QFileInfo(device).exists() && !QFileInfo(device).isFile());
    }

    // ---- names up to the system's limit ----------------------------------------------------

    // A file name of 240, 250 or 255 bytes (the most a name may have), of
    // letters or of Chinese characters: saved new, over a file there, and in
    // place, as a user who may not write the folder, it loads back cell for
    // cell, and nothing is left beside it nor in the temporary folder.
    void longNamesSave_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("bytes");
        QTest::addColumn<QString>("how"); // "new", "replacing" or "in place"
        for (const char *format : {"csv", "xlsx", "xls"})
            for (int bytes : {240, 250, 255})
                for (bool chinese : {false, true})
                    for (const char *how : {"new", "replacing", "in place"})
                        QTest::addRow("%s, %d bytes, %s, %s", format, bytes, chinese ? "Chinese" : "letters", how)
                            << QString::fromLatin1(format) << longName(bytes, chinese, QString::fromLatin1(format))
                            << bytes << QString::fromLatin1(how);
    }
    void longNamesSave()
    {
        QFETCH(QString, format);
        QFETCH(QString, name);
        QFETCH(int, bytes);
        QFETCH(QString, how);
        const bool inPlace = how == QStringLiteral("in place");
        if (inPlace && !runsHere(Role::Unprivileged))
            return;
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString file = dir.filePath(name);
        QCOMPARE(QFile::encodeName(name).size(), bytes);
        if (how != QStringLiteral("new"))
            QVERIFY(filetest::writeFile(file, kOldBytes));
        std::optional<ModeRestorer> restorer;
        if (inPlace) {
            restorer.emplace(dir.path());
            QVERIFY(QFile::setPermissions(dir.path(), kReadOnlyFolder));
            QVERIFY2(::access(QFile::encodeName(dir.path()).constData(), W_OK) != 0,
                     "this user may write a read-only folder");
        }
        const QStringList temporary = entries(QDir::tempPath());

        const SaveOutcome outcome = save(kNewRows, format, file);
        QVERIFY2(succeeded(outcome, file), qPrintable(summary(outcome)));
        QCOMPARE(entries(dir.path()), QStringList{name});
        QCOMPARE(entries(QDir::tempPath()), temporary);
        QString error;
        QCOMPARE(loadBack(format, file, &error), (Rows{{"new", ""}, {"", "数据"}}));
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }

    // ---- links ----------------------------------------------------------------------

    // chain.<format> -> link.<format> -> data/<file>: the file at the end is
    // written, the links stay links, also where that file is not there yet.
    void linksAreWrittenThrough_data() { addFormatAndExistenceRows("chain to a file", "dangling chain"); }
    void linksAreWrittenThrough()
    {
        QFETCH(QString, format);
        QFETCH(bool, exists);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("data")));
        const QString end = dir.filePath(QStringLiteral("data/end.") + format);
        if (exists)
            QVERIFY(filetest::writeFile(end, kOldBytes));
        const QString link = dir.filePath(QStringLiteral("link.") + format);
        const QString chain = dir.filePath(QStringLiteral("chain.") + format);
        QVERIFY(QFile::link(QStringLiteral("data/end.") + format, link)); // relative
        QVERIFY(QFile::link(link, chain));                                 // absolute

        const SaveOutcome outcome = save(kNewRows, format, chain);
        QVERIFY2(succeeded(outcome, chain), qPrintable(summary(outcome)));
        QVERIFY(QFileInfo(chain).isSymLink());
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(QFile::symLinkTarget(chain), link);
        QCOMPARE(QFile::symLinkTarget(link), end);
        QString error;
        QCOMPARE(readBack(format, end, &error), savedText(format));
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(entries(dir.path()), (QStringList{QFileInfo(chain).fileName(), QStringLiteral("data"),
                                                   QFileInfo(link).fileName()}));
        QCOMPARE(entries(dir.filePath(QStringLiteral("data"))), QStringList{QFileInfo(end).fileName()});
    }

    // A file with two names is written in place, as a plain write writes it,
    // so that both names show the saved table, and keeps its mode. In a
    // folder that others may write (its group, everybody, or its owner, who
    // is another user), one of them may have linked the name to a file of
    // the saving user's: there the file is replaced, and the other name
    // keeps the old file.
    void hardLinkedFile_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<int>("folderMode");
        QTest::addColumn<bool>("othersFolder");
        QTest::addColumn<bool>("inPlace");
        for (const char *format : {"csv", "xlsx", "xls"})
            QTest::addRow("%s, own folder", format) << QString::fromLatin1(format) << 0755 << false << true;
        QTest::newRow("csv, own folder its group may write") << QStringLiteral("csv") << 0775 << false << false;
        QTest::newRow("csv, own folder everybody may write") << QStringLiteral("csv") << 0777 << false << false;
        QTest::newRow("csv, shared folder with the sticky bit") << QStringLiteral("csv") << 01777 << false << false;
        QTest::newRow("csv, another user's folder") << QStringLiteral("csv") << 0755 << true << false;
    }
    void hardLinkedFile()
    {
        QFETCH(QString, format);
        QFETCH(int, folderMode);
        QFETCH(bool, othersFolder);
        QFETCH(bool, inPlace);
        if (othersFolder && ::geteuid() != 0)
            QSKIP("a folder of another user is made only as root");
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("data")));
        const QString folder = dir.filePath(QStringLiteral("data"));
        const QString name = QStringLiteral("data.") + format;
        const QString file = QDir(folder).filePath(name);
        const QString otherName = dir.filePath(QStringLiteral("other.") + format);
        const Attributes old{0640, ::geteuid(), ::getegid()};
        QVERIFY(makeFile(file, old));
        QVERIFY(::link(QFile::encodeName(file).constData(), QFile::encodeName(otherName).constData()) == 0);
        const QByteArray folderPath = QFile::encodeName(folder);
        QVERIFY(!othersFolder || ::chown(folderPath.constData(), kOtherUserId, kOtherUserId) == 0);
        QVERIFY(::chmod(folderPath.constData(), mode_t(folderMode)) == 0);
        const std::optional<Identity> before = identity(file);
        const QStringList temporary = entries(QDir::tempPath());

        const SaveOutcome outcome = save(kNewRows, format, file);
        QVERIFY2(succeeded(outcome, file), qPrintable(summary(outcome)));
        QString error;
        QCOMPARE(readBack(format, file, &error), savedText(format));
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(sameFile(identity(file), before), inPlace);
        QCOMPARE(describe(attributes(file)), describe(old));
        if (inPlace) {
            QCOMPARE(readBack(format, otherName, &error), savedText(format));
            QVERIFY2(error.isEmpty(), qPrintable(error));
        } else {
            QCOMPARE(filetest::readFile(otherName), kOldBytes);
        }
        QCOMPARE(entries(folder), QStringList{name});
        QCOMPARE(entries(QDir::tempPath()), temporary);
    }

    // A file with two names that the saving user cannot replace: in another
    // user's folder that they may not write, where nothing can be staged, or
    // another user's file in a folder with the sticky bit. It is written in
    // place, as a plain write writes it, only where everyone who may change
    // names in that folder (its owner, even while its owner bits forbid it,
    // its group, everyone) may write the file now: a link any of them
    // planted reaches only a file its maker could change anyway. The folder
    // owner's own file that its group may write is saved, both names showing
    // the table, whatever fs.protected_hardlinks says; so is a file everybody
    // may write in a shared folder. A link to a file of the saving user's,
    // or to one of a group of theirs, is refused, saying why and what to do
    // instead, and that file stays as it was: also where the system refuses
    // such links now, since it checks only as a link is made (made while its
    // setting was 0, or while the file was theirs to write). Where the saving
    // user may not write the folder, also one with the sticky bit, that is
    // the reason given, and another folder the only advice.
    void linkedFileThatCannotBeReplaced_data()
    {
        QTest::addColumn<QByteArray>("linkSetting"); // fs.protected_hardlinks as the link is made
        QTest::addColumn<QByteArray>("saveSetting"); // and as the file is saved
        QTest::addColumn<uid_t>("folderOwner");      // of the folder "theirs", where the link is
        QTest::addColumn<int>("folderMode");         // its mode as the file is saved
        QTest::addColumn<uid_t>("fileOwner");        // the other user's own file, or another's they linked
        QTest::addColumn<gid_t>("fileGroup");
        QTest::addColumn<int>("modeAtLink");
        QTest::addColumn<int>("modeAtSave");
        QTest::addColumn<bool>("inGroup");           // the saver is in kSharedGroupId
        QTest::addColumn<QString>("refusal");        // empty: saved
        const QString group = QStringLiteral("the members of the folder's group may change names in the folder but "
                                             "may not all write the file");
        const QString owner =
            QStringLiteral("the folder's owner may change names in the folder but may not write the file");
        const QString everyone =
            QStringLiteral("everyone may change names in the folder but not everyone may write the file");
        const QString notWritable = QStringLiteral("this user may not write the folder");
        const QString sticky =
            QStringLiteral("the folder's sticky bit lets only the file's owner or the folder's owner replace it");
        const QString anyName = QStringLiteral("save it under another name or in another folder");
        const QString otherFolder = QStringLiteral("save it in another folder");
        const auto refused = [](const QString &who, const QString &why, const QString &instead) {
            return QStringLiteral("the file has other names, and ") + who
                   + QStringLiteral(", so one of its names may be a link planted by a user who may not write the "
                                    "file; it is not written in place, and it cannot be replaced either, as ")
                   + why + QStringLiteral("; ") + instead;
        };
        const uid_t other = kOtherUserId;
        QTest::newRow("the owner's file, links guarded")
            << QByteArray("1") << QByteArray("1") << other << 0775 << other << gid_t(other) << 0666 << 0666 << false
            << QString();
        QTest::newRow("the owner's file, links unguarded")
            << QByteArray("0") << QByteArray("0") << other << 0775 << other << gid_t(other) << 0666 << 0666 << false
            << QString();
        QTest::newRow("a private file linked unguarded, saved guarded")
            << QByteArray("0") << QByteArray("1") << other << 0775 << kUnprivilegedId << gid_t(kUnprivilegedId)
            << 0600 << 0600 << false << refused(group, notWritable, otherFolder);
        QTest::newRow("a file linked while others could write it, private since")
            << QByteArray("1") << QByteArray("1") << other << 0775 << kUnprivilegedId << gid_t(kUnprivilegedId)
            << 0666 << 0600 << false << refused(group, notWritable, otherFolder);
        QTest::newRow("a file linked while others could write it, in a folder its owner closed")
            << QByteArray("1") << QByteArray("1") << other << 0555 << kUnprivilegedId << gid_t(kUnprivilegedId)
            << 0666 << 0600 << false << refused(owner, notWritable, otherFolder);
        QTest::newRow("a file of the saver's group linked unguarded into a shared folder")
            << QByteArray("0") << QByteArray("0") << uid_t(0) << 01777 << kFolderOwnerId << kSharedGroupId << 0660
            << 0660 << true << refused(everyone, sticky, anyName);
        QTest::newRow("a file of the saver's group linked unguarded into a shared folder of another group")
            << QByteArray("0") << QByteArray("0") << other << 01775 << kFolderOwnerId << kSharedGroupId << 0660
            << 0660 << true << refused(group, notWritable, otherFolder);
        QTest::newRow("the other user's file everybody may write, in a shared folder")
            << QByteArray("1") << QByteArray("1") << other << 01777 << other << gid_t(other) << 0666 << 0666 << false
            << QString();
    }
    void linkedFileThatCannotBeReplaced()
    {
        QFETCH(QByteArray, linkSetting);
        QFETCH(QByteArray, saveSetting);
        QFETCH(uid_t, folderOwner);
        QFETCH(int, folderMode);
        QFETCH(uid_t, fileOwner);
        QFETCH(gid_t, fileGroup);
        QFETCH(int, modeAtLink);
        QFETCH(int, modeAtSave);
        QFETCH(bool, inGroup);
        QFETCH(QString, refusal);
        const Role role = inGroup ? Role::UnprivilegedInGroup : Role::Unprivileged;
        std::optional<SystemSetting> guard;
        // The system's own guard on another user's file in a shared folder
        // would refuse the open in place before the rule is seen.
        std::optional<SystemSetting> regular;
        if (!isChild(role) && ::geteuid() == 0) {
            for (const QByteArray &setting : {linkSetting, saveSetting}) {
                guard.emplace("protected_hardlinks", setting);
                if (!guard->why.isEmpty())
                    QSKIP(qPrintable(QStringLiteral("fs.protected_hardlinks cannot be set here: ") + guard->why));
                guard.reset();
            }
            guard.emplace("protected_hardlinks", saveSetting);
            regular.emplace("protected_regular", "0");
            if (!regular->why.isEmpty())
                QSKIP(qPrintable(QStringLiteral("fs.protected_regular cannot be set here: ") + regular->why));
        }
        // A folder "theirs" of another user (or root's), holding "data.csv":
        // the other user's file with a second name there, or a link of
        // theirs to another's file "linked.csv", made by them under
        // `linkSetting`.
        const QString linkedName =
            fileOwner == kOtherUserId ? QStringLiteral("theirs/other.csv") : QStringLiteral("linked.csv");
        const auto prepare = [&](const QString &folder) {
            const QDir dir(folder);
            const QByteArray theirs = QFile::encodeName(dir.filePath(QStringLiteral("theirs")));
            if (::chmod(QFile::encodeName(folder).constData(), 0711) != 0 || !dir.mkdir(QStringLiteral("theirs"))
                || ::chown(theirs.constData(), kOtherUserId, kOtherUserId) != 0 || ::chmod(theirs.constData(), 0775) != 0)
                return false;
            const QString linked = dir.filePath(linkedName);
            if (!makeFile(linked, Attributes{mode_t(modeAtLink), fileOwner, fileGroup}))
                return false;
            {
                const SystemSetting linking("protected_hardlinks", linkSetting);
                if (!linking.why.isEmpty()
                    || !linkAs(kOtherUserId, linked, QFile::decodeName(theirs) + QStringLiteral("/data.csv")))
                    return false;
            }
            return ::chmod(QFile::encodeName(linked).constData(), mode_t(modeAtSave)) == 0
                   && ::chown(theirs.constData(), folderOwner, folderOwner) == 0
                   && ::chmod(theirs.constData(), mode_t(folderMode)) == 0;
        };
        std::optional<QTemporaryDir> here;
        const std::optional<QString> folder = preparedFolder(true, role, prepare, here);
        if (!folder)
            return;
        const QDir dir(*folder);
        const QString target = dir.filePath(QStringLiteral("theirs/data.csv"));
        const QString other = dir.filePath(linkedName);
        const QStringList names = entries(dir.filePath(QStringLiteral("theirs")));
        const std::optional<Attributes> before = attributes(target);

        const SaveOutcome outcome = save(kNewRows, QStringLiteral("csv"), target);
        if (!refusal.isEmpty()) {
            QCOMPARE(failure(outcome), QStringLiteral("cannot write ") + target + QStringLiteral(": ") + refusal);
            QCOMPARE(filetest::readFile(other), kOldBytes);
        } else {
            QVERIFY2(succeeded(outcome, target), qPrintable(summary(outcome)));
            for (const QString &name : {target, other})
                QCOMPARE(QString::fromUtf8(filetest::readFile(name)), savedText(QStringLiteral("csv")));
        }
        QCOMPARE(describe(attributes(target)), describe(before));
        QCOMPARE(entries(dir.filePath(QStringLiteral("theirs"))), names);
    }

    // A target that is no regular file, here a named pipe, is written into
    // rather than replaced by a plain file.
    void pipeIsWrittenInto_data() { addFormatRows(); }
    void pipeIsWrittenInto()
    {
        QFETCH(QString, format);
        const NamedPipe pipe(format);
        QVERIFY(pipe.make());
        // Open for reading before the save opens it for writing. Without a
        // writer a read gives nothing, so the reader goes on until the save
        // has ended and the pipe is empty.
        const int descriptor = pipe.openReader();
        QVERIFY(descriptor >= 0);
        std::atomic<bool> saved{false};
        QByteArray received;
        std::thread reader([&] {
            char buffer[1 << 16];
            for (;;) {
                const bool ended = saved.load();
                const ssize_t count = ::read(descriptor, buffer, sizeof buffer);
                if (count > 0)
                    received.append(buffer, count);
                else if (count == 0 && ended)
                    break;
                else
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
        const SaveOutcome outcome = save(kNewRows, format, pipe.path);
        saved.store(true);
        reader.join();
        ::close(descriptor);

        QVERIFY2(succeeded(outcome, pipe.path), qPrintable(summary(outcome)));
        QVERIFY(pipe.isPipe());
        QCOMPARE(entries(pipe.folder.path()), QStringList{QFileInfo(pipe.path).fileName()});
        QTemporaryDir copies;
        QVERIFY(copies.isValid());
        const QString copy = copies.filePath(QStringLiteral("received.") + format);
        QVERIFY(filetest::writeFile(copy, received));
        QString error;
        QCOMPARE(readBack(format, copy, &error), savedText(format));
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }

    // A named pipe that no program reads from: the save fails at once, saying
    // so, and the pipe stays a pipe. Should the save wait for a reader, one
    // comes after a while, so the row fails instead of hanging.
    void pipeWithoutReaderFailsAtOnce_data() { addFormatRows(); }
    void pipeWithoutReaderFailsAtOnce()
    {
        QFETCH(QString, format);
        const NamedPipe pipe(format);
        QVERIFY(pipe.make());
        const QStringList temporary = entries(QDir::tempPath());
        constexpr int kPatienceMs = 5000;
        std::atomic<bool> ended{false};
        std::thread rescuer([&] {
            for (int waited = 0; waited < kPatienceMs && !ended.load(); waited += 10)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (ended.load())
                return;
            const int reader = pipe.openReader();
            char buffer[1 << 16];
            while (reader >= 0 && !ended.load())
                if (::read(reader, buffer, sizeof buffer) <= 0)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (reader >= 0)
                ::close(reader);
        });
        QElapsedTimer timer;
        timer.start();
        const SaveOutcome outcome = save(kNewRows, format, pipe.path);
        const qint64 elapsed = timer.elapsed();
        ended.store(true);
        rescuer.join();

        QVERIFY2(elapsed < kPatienceMs, "the save waited for a reader");
        QCOMPARE(failure(outcome), QStringLiteral("cannot write ") + pipe.path
                                       + QStringLiteral(": no program is reading from the named pipe"));
        QVERIFY(pipe.isPipe());
        QCOMPARE(entries(pipe.folder.path()), QStringList{QFileInfo(pipe.path).fileName()});
        QCOMPARE(entries(QDir::tempPath()), temporary);
    }

    // A reader that goes away while the save writes into its pipe: the save
    // fails with the system's reason, and the program, which ignores SIGPIPE
    // from its start-up (initTestCase), goes on.
    void pipeReaderGoingAwayFailsTheSave_data() { addFormatRows(); }
    void pipeReaderGoingAwayFailsTheSave()
    {
        QFETCH(QString, format);
        const NamedPipe pipe(format);
        QVERIFY(pipe.make());
        const int descriptor = pipe.openReader();
        QVERIFY(descriptor >= 0);
        // Reads once, far less than the table, and goes.
        std::atomic<bool> ended{false};
        std::thread reader([&] {
            char buffer[4096];
            while (!ended.load() && ::read(descriptor, buffer, sizeof buffer) <= 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ::close(descriptor);
        });
        const SaveOutcome outcome = save(bigRows(), format, pipe.path);
        ended.store(true);
        reader.join();

        QVERIFY2(failedFor(outcome, EPIPE), qPrintable(summary(outcome)));
        QVERIFY(pipe.isPipe());
        QCOMPARE(entries(pipe.folder.path()), QStringList{QFileInfo(pipe.path).fileName()});
    }

    // ---- a shared folder with the sticky bit -------------------------------------------------

    // In a folder that everybody may write, with the sticky bit (as /tmp),
    // only a file's owner may replace it; a file of another user that this
    // user may write is therefore written in place: the same file, its
    // owner, group and mode kept, less the set-id bits. Root replaces it,
    // keeping its owner, group and mode likewise. Where the system guards
    // such files against a plain write's open (fs.protected_regular, as
    // systemd sets it: another user may have planted the file to read what
    // is written into it), the save is refused, for root too, saying why,
    // and the file stays as it was.
    void othersFileInSharedFolder_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<bool>("unprivileged");
        QTest::addColumn<QByteArray>("guard"); // fs.protected_regular
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("saved"); // 0: refused
        for (const char *format : {"csv", "xlsx", "xls"})
            for (bool unprivileged : {true, false}) {
                const char *who = unprivileged ? "user" : "root";
                QTest::addRow("%s, %s, 0666", format, who) << QString::fromLatin1(format) << unprivileged
                                                           << QByteArray("0") << 0666 << 0666;
                QTest::addRow("%s, %s, 6777", format, who) << QString::fromLatin1(format) << unprivileged
                                                           << QByteArray("0") << 06777 << 0777;
                QTest::addRow("%s, %s, 0666, guarded", format, who)
                    << QString::fromLatin1(format) << unprivileged << QByteArray("1") << 0666 << 0;
            }
    }
    void othersFileInSharedFolder()
    {
        QFETCH(QString, format);
        QFETCH(bool, unprivileged);
        QFETCH(QByteArray, guard);
        QFETCH(int, mode);
        QFETCH(int, saved);
        std::optional<SystemSetting> setting;
        if (!isChild(Role::Unprivileged) && ::geteuid() == 0) {
            setting.emplace("protected_regular", guard);
            if (!setting->why.isEmpty())
                QSKIP(qPrintable(QStringLiteral("fs.protected_regular cannot be set here: ") + setting->why));
        }
        const QString name = QStringLiteral("shared/data.") + format;
        std::optional<QTemporaryDir> here;
        const std::optional<QString> folder = preparedFolder(
            unprivileged, Role::Unprivileged,
            [&](const QString &folder) {
                const QString shared = QDir(folder).filePath(QStringLiteral("shared"));
                return QDir(folder).mkdir(QStringLiteral("shared"))
                       && ::chmod(QFile::encodeName(shared).constData(), 01777) == 0
                       && makeFile(QDir(folder).filePath(name), Attributes{mode_t(mode), kOtherUserId, kOtherUserId});
            },
            here);
        if (!folder)
            return;
        const QString file = QDir(*folder).filePath(name);
        const std::optional<Identity> before = identity(file);
        const std::optional<Attributes> old = attributes(file);
        QCOMPARE(old->owner, kOtherUserId);
        const QStringList temporary = entries(QDir::tempPath());

        const SaveOutcome outcome = save(kNewRows, format, file);
        QCOMPARE(entries(QFileInfo(file).path()), QStringList{QFileInfo(file).fileName()});
        QCOMPARE(entries(QDir::tempPath()), temporary);
        if (saved == 0) {
            QCOMPARE(failure(outcome),
                     QStringLiteral("cannot write ") + file
                         + QStringLiteral(": the file there belongs to another user in a shared folder with the "
                                          "sticky bit, and the system's setting fs.protected_regular refuses to "
                                          "write it"));
            QCOMPARE(filetest::readFile(file), kOldBytes);
            QCOMPARE(describe(attributes(file)), describe(old));
            QVERIFY(sameFile(identity(file), before));
            return;
        }
        QVERIFY2(succeeded(outcome, file), qPrintable(summary(outcome)));
        QString error;
        QCOMPARE(readBack(format, file, &error), savedText(format));
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(describe(attributes(file)), describe(Attributes{mode_t(saved), kOtherUserId, kOtherUserId}));
        QCOMPARE(sameFile(identity(file), before), unprivileged); // root replaces it
    }

    // The same file's owner puts a hard link to a file of the saving user's
    // (one that everybody may read and write, so the system lets them), or a
    // symbolic link to it, under its name in the instant between the save's
    // judging it and opening it, or, where the file has a second name, as
    // the rule on links reads it by its name: the save fails, saying why,
    // and writes into neither.
    void replacedInPlaceTargetIsRefused_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("how"); // "hard" or "symbolic"
        QTest::addColumn<bool>("secondName");
        for (const char *format : {"csv", "xlsx", "xls"})
            for (const char *how : {"hard", "symbolic"})
                QTest::addRow("%s, %s link", format, how)
                    << QString::fromLatin1(format) << QString::fromLatin1(how) << false;
        QTest::newRow("csv, hard link, as its names are judged") << QStringLiteral("csv") << QStringLiteral("hard")
                                                                  << true;
    }
    void replacedInPlaceTargetIsRefused()
    {
        QFETCH(QString, format);
        QFETCH(QString, how);
        QFETCH(bool, secondName);
        const QString name = QStringLiteral("shared/data.") + format;
        std::optional<OtherUser> owner;
        std::optional<QTemporaryDir> here;
        const std::optional<QString> folder =
            sharedFolderRow(true, 01777, name, Attributes{0666, kOtherUserId, kOtherUserId},
                            Attributes{0666, kUnprivilegedId, kUnprivilegedId}, kOtherUserId, owner, here);
        if (!folder)
            return;
        const QDir dir(*folder);
        const QString target = dir.filePath(name);
        const QString victim = dir.filePath(QStringLiteral("victim"));
        if (secondName)
            QCOMPARE(OtherUser::ask(dir.filePath(QStringLiteral("exchange")),
                                    QStringLiteral("os.link(") + pythonText(target) + QStringLiteral(", ")
                                        + pythonText(dir.filePath(QStringLiteral("exchange/second")))
                                        + QStringLiteral(")"))
                         .value_or(QStringLiteral("no answer")),
                     QString());
        const QStringList temporary = entries(QDir::tempPath());
        QString printed;
        const SaveOutcome outcome = saveActingAt(
            secondName ? tablefile::testing::SaveMoment::SeveralNamesJudged
                       : tablefile::testing::SaveMoment::InPlaceJudged,
            [&] {
                return OtherUser::ask(dir.filePath(QStringLiteral("exchange")),
                                      QStringLiteral("relink(") + pythonText(target) + QStringLiteral(", ")
                                          + pythonText(victim) + QStringLiteral(", ") + pythonText(how)
                                          + QStringLiteral(")"))
                    .value_or(QStringLiteral("no answer"));
            },
            kNewRows, format, target, &printed);
        QCOMPARE(printed, QStringLiteral("relinked\n"));
        QCOMPARE(failure(outcome), QStringLiteral("cannot write ") + target
                                       + QStringLiteral(": the file there was replaced by another as the save began"));
        QCOMPARE(filetest::readFile(victim), kOldBytes);
        QCOMPARE(entries(QFileInfo(target).path()), QStringList{QFileInfo(target).fileName()});
        QCOMPARE(entries(QDir::tempPath()), temporary);
    }

    // The owner of a shared folder takes the right to search it away in the
    // instant between the save's judging another user's file there (written
    // in place) and opening it: the save fails with the system's reason, and
    // does not claim a replacement that nobody made.
    void searchRightTakenAsTheSaveOpens()
    {
        const QString name = QStringLiteral("shared/data.csv");
        std::optional<OtherUser> owner;
        const auto prepare = [&](const QString &folder) {
            const QDir dir(folder);
            const QByteArray shared = QFile::encodeName(dir.filePath(QStringLiteral("shared")));
            QString exchange;
            if (!makeExchange(folder, &exchange) || !dir.mkdir(QStringLiteral("shared"))
                || ::chown(shared.constData(), kOtherUserId, kOtherUserId) != 0
                || ::chmod(shared.constData(), 01777) != 0
                || !makeFile(dir.filePath(name), Attributes{0666, kOtherUserId, kOtherUserId}))
                return false;
            owner.emplace(kOtherUserId, exchange);
            return owner->waitUntilReady();
        };
        std::optional<QTemporaryDir> here;
        const std::optional<QString> folder = preparedFolder(true, Role::Unprivileged, prepare, here);
        if (!folder)
            return;
        const QDir dir(*folder);
        const QString exchange = dir.filePath(QStringLiteral("exchange"));
        const QString shared = pythonText(dir.filePath(QStringLiteral("shared")));
        const QString target = dir.filePath(name);
        QString printed;
        const SaveOutcome outcome = saveActingAt(
            tablefile::testing::SaveMoment::InPlaceJudged,
            [&] {
                return OtherUser::ask(exchange, QStringLiteral("os.chmod(") + shared
                                                    + QStringLiteral(", 0o1776)\nprint('taken')"))
                    .value_or(QStringLiteral("no answer"));
            },
            kNewRows, QStringLiteral("csv"), target, &printed);
        QCOMPARE(printed, QStringLiteral("taken\n"));
        QVERIFY2(failedWriting(outcome, target, EACCES), qPrintable(summary(outcome)));
        QCOMPARE(OtherUser::ask(exchange, QStringLiteral("os.chmod(") + shared + QStringLiteral(", 0o1777)"))
                     .value_or(QStringLiteral("no answer")),
                 QString());
        QCOMPARE(filetest::readFile(target), kOldBytes);
        QCOMPARE(entries(QFileInfo(target).path()), QStringList{QFileInfo(target).fileName()});
    }

    // In a folder that everybody may write and that has the sticky bit, as
    // /tmp, anybody may put a link under a name another user is about to
    // save to. Such a link is followed only where it is the saving user's or
    // the folder owner's, as the system's guard follows links there, for root
    // too and whatever the system's own setting; otherwise the save names the
    // link and writes nothing, and the file it leads to, one of the saving
    // user's, stays byte for byte as it was. Links elsewhere are followed,
    // and every link stays a link.
    void sharedFolderLinks_data()
    {
        QTest::addColumn<bool>("unprivileged");
        QTest::addColumn<QString>("format");
        QTest::addColumn<LinkCase>("row");
        const LinkCase cases[] = {
            {"another user's link in a shared folder", true, LinkCase::Another, false, false},
            {"own link onto another user's link in a shared folder", true, LinkCase::Another, true, false},
            {"own link in a shared folder", true, LinkCase::Saver, false, true},
            {"the folder owner's link in a shared folder", true, LinkCase::FolderOwner, false, true},
            {"another user's link in a folder without the sticky bit", false, LinkCase::Another, false, true},
        };
        for (bool unprivileged : {false, true})
            for (const char *format : {"csv", "xlsx", "xls"})
                for (const LinkCase &row : cases)
                    QTest::newRow((QByteArray(unprivileged ? "user" : "root") + ", " + format + ", " + row.name)
                                      .constData())
                        << unprivileged << QString::fromLatin1(format) << row;
    }
    void sharedFolderLinks()
    {
        QFETCH(bool, unprivileged);
        QFETCH(QString, format);
        QFETCH(LinkCase, row);
        const uid_t saver = unprivileged ? kUnprivilegedId : 0;
        const QString victimName = QStringLiteral("home/thesis.") + format;
        const QString linkName = QLatin1String(row.sticky ? "shared" : "open") + QStringLiteral("/report.") + format;
        const QString ownLinkName = QStringLiteral("home/mine.") + format;
        // A home folder of the saving user's with the file a link leads to;
        // the shared folder and the one without the sticky bit are a third
        // user's.
        const auto prepare = [&](const QString &folder) {
            const QDir dir(folder);
            const uid_t owner = row.owner == LinkCase::Saver     ? saver
                                : row.owner == LinkCase::Another ? kOtherUserId
                                                                 : kFolderOwnerId;
            for (const auto &[name, mode, user] : {std::tuple{"home", 0755, saver},
                                                   std::tuple{"shared", 01777, kFolderOwnerId},
                                                   std::tuple{"open", 0777, kFolderOwnerId}}) {
                const QByteArray path = QFile::encodeName(dir.filePath(QLatin1String(name)));
                if (!dir.mkdir(QLatin1String(name)) || ::chown(path.constData(), user, user) != 0
                    || ::chmod(path.constData(), mode_t(mode)) != 0)
                    return false;
            }
            return makeFile(dir.filePath(victimName), Attributes{0644, saver, saver})
                   && makeLink(dir.filePath(victimName), dir.filePath(linkName), owner)
                   && (!row.throughOwnLink || makeLink(dir.filePath(linkName), dir.filePath(ownLinkName), saver));
        };
        std::optional<QTemporaryDir> here;
        const std::optional<QString> folder = preparedFolder(unprivileged, Role::Unprivileged, prepare, here);
        if (!folder)
            return;
        const QDir dir(*folder);
        const QString victim = dir.filePath(victimName);
        const QString link = dir.filePath(linkName);
        const QString saved = dir.filePath(row.throughOwnLink ? ownLinkName : linkName);
        const QStringList home = entries(dir.filePath(QStringLiteral("home")));

        const SaveOutcome outcome = save(kNewRows, format, saved);
        if (row.followed) {
            QVERIFY2(succeeded(outcome, saved), qPrintable(summary(outcome)));
            QString error;
            QCOMPARE(readBack(format, victim, &error), savedText(format));
            QVERIFY2(error.isEmpty(), qPrintable(error));
        } else {
            QCOMPARE(failure(outcome), QStringLiteral("cannot write ") + saved + QStringLiteral(": the symbolic link ")
                                           + link
                                           + QStringLiteral(" belongs to another user in a shared folder with the "
                                                            "sticky bit, and is not followed"));
            QCOMPARE(filetest::readFile(victim), kOldBytes);
        }
        QCOMPARE(QFile::symLinkTarget(link), victim);
        if (row.throughOwnLink)
            QCOMPARE(QFile::symLinkTarget(saved), link);
        QCOMPARE(entries(dir.filePath(QStringLiteral("home"))), home);
        QCOMPARE(entries(QFileInfo(link).path()), QStringList{QFileInfo(link).fileName()});
    }

    // Links that lead back to themselves name no file to write.
    void linkLoopIsRefused_data() { addFormatRows(); }
    void linkLoopIsRefused()
    {
        QFETCH(QString, format);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString first = dir.filePath(QStringLiteral("a.") + format);
        const QString second = dir.filePath(QStringLiteral("b.") + format);
        QVERIFY(QFile::link(second, first));
        QVERIFY(QFile::link(first, second));

        const SaveOutcome outcome = save(kNewRows, format, first);
        QVERIFY2(failedFor(outcome, ELOOP), qPrintable(summary(outcome)));
        QCOMPARE(QFile::symLinkTarget(first), second);
        QCOMPARE(QFile::symLinkTarget(second), first);
        QCOMPARE(entries(dir.path()).size(), 2);
    }

    // ---- another user who may write the target's folder --------------------------------------

    // Whoever may write the target's folder, here its owner, an ordinary
    // user, acts while root saves a large table there, just after the save
    // made its staging file. They cannot reach into the private folder where
    // that file waits (list it, put a link or a file there), and once they
    // have moved that folder aside and put a folder of theirs in its place,
    // holding a link to another file under the staging name, the save still
    // places the file it wrote and says so; their folder and link stay as
    // they are, the linked file is never written, and the moved folder is
    // left empty.
    void otherUserCannotRedirectTheSave_data() { addFormatRows(); }
    void otherUserCannotRedirectTheSave()
    {
        QFETCH(QString, format);
        if (::geteuid() != 0)
            QSKIP("a folder of another user is made only as root");
        QTemporaryDir dir;
        QString shared;
        QVERIFY(makeOtherUsersFolder(dir, &shared));
        QString exchange;
        QVERIFY(makeExchange(dir.path(), &exchange));
        const QString victim = dir.filePath(QStringLiteral("victim"));
        const QByteArray victimBytes("a file of root's\n");
        QVERIFY(filetest::writeFile(victim, victimBytes));
        const QString file = QDir(shared).filePath(QStringLiteral("data.") + format);
        QVERIFY(filetest::writeFile(file, kOldBytes));
        const Rows rows = randomRows(format == QStringLiteral("xls") ? 65536 : 100000);

        OtherUser intruder(kUnprivilegedId, exchange);
        if (!intruder.waitUntilReady()) {
            if (intruder.refused())
                QSKIP("the other user's process could not become another user here");
            QFAIL(qPrintable(intruder.output()));
        }
        QString printed;
        const SaveOutcome outcome = saveActingAt(
            tablefile::testing::SaveMoment::StagingFileMade,
            [&] {
                return askAboutStagingFolder(exchange, shared,
                                             QStringLiteral("intrude({}, 'link', ") + pythonText(victim)
                                                 + QStringLiteral(", 'reach')"));
            },
            rows, format, file, &printed);
        QVERIFY2(printed.startsWith(QStringLiteral("swapped ")), qPrintable(printed));
        QVERIFY2(!printed.contains(QStringLiteral("reached")), qPrintable(printed));
        QCOMPARE(filetest::readFile(victim), victimBytes);

        const QString swapped = printed.mid(8).trimmed();
        const QString theirs = QDir(shared).filePath(swapped);
        const QString moved = theirs + QStringLiteral(".moved");
        QCOMPARE(entries(theirs), QStringList{QStringLiteral("new.part")});
        QCOMPARE(QFile::symLinkTarget(QDir(theirs).filePath(QStringLiteral("new.part"))), victim);
        QVERIFY(entries(moved).isEmpty());
        QCOMPARE(QFileInfo(moved).ownerId(), uint(0));
        QStringList left{QFileInfo(file).fileName(), swapped, QFileInfo(moved).fileName()};
        left.sort();
        QCOMPARE(entries(shared), left);
        struct stat info {};
        QVERIFY(::lstat(QFile::encodeName(file).constData(), &info) == 0 && S_ISREG(info.st_mode));
        QVERIFY2(succeeded(outcome, file), qPrintable(summary(outcome)));
        if (format == QStringLiteral("xlsx")) { // the workbook notes when it was made: no two are alike
            QString error;
            QCOMPARE(loadBack(format, file, &error), rows);
            QVERIFY2(error.isEmpty(), qPrintable(error));
        } else {
            const QString reference = dir.filePath(QStringLiteral("reference.") + format);
            QVERIFY(succeeded(save(rows, format, reference), reference));
            QCOMPARE(filetest::readFile(file), filetest::readFile(reference));
        }
    }

    // The same at the last moment, before the staging file takes the target's
    // place: the private folder, moved aside by this user or by another one
    // (who may write the folder, and first tries to reach into it), with
    // nothing, a folder holding another file or one holding a link to another
    // file put in its place. The save still places what it wrote, and leaves
    // whatever was put there as it is.
    void movedStagingFolderStillPlacesTheSave_data()
    {
        QTest::addColumn<bool>("otherUser");
        QTest::addColumn<QString>("replacement"); // "nothing", "file" or "link"
        for (bool otherUser : {false, true})
            for (const char *replacement : {"nothing", "file", "link"})
                QTest::addRow("%s, %s", otherUser ? "another user" : "this user",
                              replacement == QByteArray("nothing") ? "nothing in its place"
                              : replacement == QByteArray("file")  ? "a folder with another file"
                                                                   : "a folder with a link to another file")
                    << otherUser << QString::fromLatin1(replacement);
    }
    void movedStagingFolderStillPlacesTheSave()
    {
        QFETCH(bool, otherUser);
        QFETCH(QString, replacement);
        if (otherUser && ::geteuid() != 0)
            QSKIP("a folder of another user is made only as root");
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QString folder = dir.filePath(QStringLiteral("shared"));
        if (otherUser)
            QVERIFY(makeOtherUsersFolder(dir, &folder));
        else
            QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("shared")));
        const QString target = QDir(folder).filePath(QStringLiteral("data.csv"));
        QVERIFY(filetest::writeFile(target, kOldBytes));
        const QString victim = dir.filePath(QStringLiteral("victim"));
        const QByteArray victimBytes("another file\n");
        QVERIFY(filetest::writeFile(victim, victimBytes));
        QString staging;
        {
            std::optional<tablefile::SaveFile> file;
            file.emplace(tablefile::SaveFile::open(tablefile::writableTarget(target), target));
            QVERIFY(file->isStaged());
            file->write(QByteArray("new"), target);
            const QStringList made = entries(folder).filter(QStringLiteral(".kurvix-"));
            QCOMPARE(made.size(), 1);
            staging = QDir(folder).filePath(made.first());
            QCOMPARE(entries(staging), QStringList{QStringLiteral("new.part")});

            QString output;
            const int exitCode =
                runPythonAs(otherUser, QString::fromLatin1(kIntrusion) + QStringLiteral("intrude(*sys.argv[1:5])"),
                            {staging, replacement, victim, QString::fromLatin1(otherUser ? "reach" : "")}, &output);
            if (exitCode == kRoleRefused)
                QSKIP("the other user's process could not become another user here");
            QVERIFY2(exitCode == 0 && output.contains(QStringLiteral("swapped")), qPrintable(output));
            QVERIFY2(!output.contains(QStringLiteral("reached")), qPrintable(output));

            file->complete(target); // throws nothing
            QCOMPARE(filetest::readFile(target), QByteArray("new"));
        }
        QCOMPARE(filetest::readFile(target), QByteArray("new"));
        QCOMPARE(filetest::readFile(victim), victimBytes);
        const QString moved = staging + QStringLiteral(".moved");
        QVERIFY(entries(moved).isEmpty());
        QStringList left{QFileInfo(target).fileName(), QFileInfo(moved).fileName()};
        if (replacement != QStringLiteral("nothing")) {
            left << QFileInfo(staging).fileName();
            const QString theirs = QDir(staging).filePath(QStringLiteral("new.part"));
            QCOMPARE(entries(staging), QStringList{QStringLiteral("new.part")});
            if (replacement == QStringLiteral("link"))
                QCOMPARE(QFile::symLinkTarget(theirs), victim);
            else
                QCOMPARE(filetest::readFile(theirs), kTheirBytes);
        }
        left.sort();
        QCOMPARE(entries(folder), left);
    }

    // Whoever may write the target's folder (here one without the sticky bit
    // that everybody may write) may move the save's private folder aside in
    // the instant after it is made and put a folder in its place: one of
    // theirs, empty or holding a link under the staging name, or one of the
    // saving user's own from the same folder, holding a file under the
    // staging name and another file (mode 0700, as the save's own), or empty
    // (mode 0755). The save then fails, saying so, and writes, changes and
    // removes nothing: the folder put there stays as it was (its mode, its
    // entries and their contents), the target and the linked file as they
    // were, and the folder the save made where they put it.
    void swappedStagingFolderIsRefused_data()
    {
        QTest::addColumn<bool>("unprivileged");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("replacement"); // "empty", "link", "own with files" or "own empty"
        const std::pair<const char *, const char *> replacements[] = {
            {"empty", "an empty folder"},
            {"link", "a folder with a link"},
            {"own with files", "the user's own folder with files"},
            {"own empty", "the user's own empty folder"},
        };
        for (bool unprivileged : {false, true})
            for (const char *format : {"csv", "xlsx", "xls"}) {
                for (const auto &[replacement, name] : replacements)
                    QTest::addRow("%s, %s, %s", unprivileged ? "user" : "root", format, name)
                        << unprivileged << QString::fromLatin1(format) << QString::fromLatin1(replacement);
                // The save's folder, made without the owner's right to read,
                // gets it back only where it is the one made; one of the
                // user's own, as such a umask makes it, keeps its mode.
                if (unprivileged)
                    QTest::addRow("user, %s, the user's own folder with files, umask 477", format)
                        << unprivileged << QString::fromLatin1(format) << QStringLiteral("own with files, umask 477");
            }
    }
    void swappedStagingFolderIsRefused()
    {
        QFETCH(bool, unprivileged);
        QFETCH(QString, format);
        QFETCH(QString, replacement);
        const uid_t saver = unprivileged ? kUnprivilegedId : 0;
        const uid_t other = unprivileged ? kOtherUserId : kUnprivilegedId;
        const QString targetName = QStringLiteral("shared/data.") + format;
        std::optional<OtherUser> intruder;
        std::optional<QTemporaryDir> here;
        const std::optional<QString> folder = sharedFolderRow(
            unprivileged, 0777, targetName, Attributes{0644, saver, saver}, Attributes{0644, saver, saver}, other,
            intruder, here);
        if (!folder)
            return;
        const QDir dir(*folder);
        const QString shared = dir.filePath(QStringLiteral("shared"));
        const QString target = dir.filePath(targetName);
        const QString victim = dir.filePath(QStringLiteral("victim"));
        // The saving user's own folder beside the target, made by the saver.
        const bool own = replacement.startsWith(QStringLiteral("own"));
        const bool masked = replacement.endsWith(QStringLiteral("umask 477"));
        const QString mine = QDir(shared).filePath(QStringLiteral("mine"));
        const std::map<QString, QByteArray> mineFiles =
            replacement.startsWith(QStringLiteral("own with files"))
                ? std::map<QString, QByteArray>{{QStringLiteral("new.part"), "a file of the user's\n"},
                                                {QStringLiteral("other"), "another file of the user's\n"}}
                : std::map<QString, QByteArray>{};
        const Attributes mineAttributes{mode_t(masked ? 0300 : mineFiles.empty() ? 0755 : 0700), saver, saver};
        if (own) {
            QVERIFY(QDir(shared).mkdir(QStringLiteral("mine")));
            for (const auto &[name, bytes] : mineFiles)
                QVERIFY(filetest::writeFile(QDir(mine).filePath(name), bytes));
            QVERIFY(::chmod(QFile::encodeName(mine).constData(), mineAttributes.mode) == 0);
            QCOMPARE(describe(attributes(mine)), describe(mineAttributes));
        }
        QString printed;
        const FileModeMask saveMask(masked ? 0477 : 022);
        const SaveOutcome outcome = saveActingAt(
            tablefile::testing::SaveMoment::StagingFolderMade,
            [&] {
                const FileModeMask askMask(022); // the request must be readable by the other user
                const QString call = own ? QStringLiteral("substitute({}, ") + pythonText(mine) + QStringLiteral(")")
                                         : QStringLiteral("intrude({}, '") + replacement + QStringLiteral("', ")
                                               + pythonText(victim) + QStringLiteral(", '')");
                return askAboutStagingFolder(dir.filePath(QStringLiteral("exchange")), shared, call);
            },
            kNewRows, format, target, &printed);
        QVERIFY2(printed.startsWith(QStringLiteral("swapped ")), qPrintable(printed));
        const QString name = printed.mid(8).trimmed();
        QCOMPARE(failure(outcome), QStringLiteral("cannot write ") + target + QStringLiteral(": the folder ") + name
                                       + QStringLiteral(" that the save made there was replaced by another"));
        QCOMPARE(filetest::readFile(target), kOldBytes);
        QCOMPARE(filetest::readFile(victim), kOldBytes);
        const QString theirs = QDir(shared).filePath(name);
        if (own) {
            QCOMPARE(describe(attributes(theirs)), describe(mineAttributes));
            if (masked) // to look inside
                QVERIFY(::chmod(QFile::encodeName(theirs).constData(), 0700) == 0);
            QStringList names;
            for (const auto &[file, bytes] : mineFiles) {
                names << file;
                QCOMPARE(filetest::readFile(QDir(theirs).filePath(file)), bytes);
            }
            QCOMPARE(entries(theirs), names);
        } else {
            QCOMPARE(describe(attributes(theirs)), describe(Attributes{0755, other, other}));
            if (replacement == QStringLiteral("link")) {
                QCOMPARE(entries(theirs), QStringList{QStringLiteral("new.part")});
                QCOMPARE(QFile::symLinkTarget(QDir(theirs).filePath(QStringLiteral("new.part"))), victim);
            } else {
                QVERIFY(entries(theirs).isEmpty());
            }
        }
        const QString moved = theirs + QStringLiteral(".moved");
        QVERIFY(entries(moved).isEmpty());
        QCOMPARE(QFileInfo(moved).ownerId(), uint(saver));
        QStringList left{QFileInfo(target).fileName(), name, QFileInfo(moved).fileName()};
        left.sort();
        QCOMPARE(entries(shared), left);
    }

    // ---- what becomes of a saved file afterwards ------------------------------------------

    // A program of the same user watches the folder and moves every file
    // that appears there away at once, as print, import and sync folders do,
    // while the table is saved there over and over in every format. Every
    // save succeeds, and every file moved away is whole.
    void hotFolderGetsEveryFileWhole()
    {
        static const char *const mover = R"(
import ctypes, os, struct, sys
folder = os.fsencode(sys.argv[1])
os.sched_setaffinity(0, {int(sys.argv[2])})
libc = ctypes.CDLL(None, use_errno=True)
IN_CLOSE_WRITE, IN_MOVED_TO = 0x8, 0x80
watch = libc.inotify_init1(os.O_CLOEXEC)
if watch < 0 or libc.inotify_add_watch(watch, folder, IN_CLOSE_WRITE | IN_MOVED_TO) < 0:
    print('no inotify:', os.strerror(ctypes.get_errno()), flush=True)
    sys.exit(3)
print('watching', flush=True)
moved = 0
while True:
    events = os.read(watch, 1 << 16)
    at = 0
    while at < len(events):
        _, _, _, length = struct.unpack_from('iIII', events, at)
        name = events[at + 16:at + 16 + length].rstrip(b'\0')
        at += 16 + length
        if name == b'stop':
            sys.exit(0)
        if not name or name.startswith(b'.') or name.startswith(b'moved-'):
            continue
        try:
            os.rename(os.path.join(folder, name), os.path.join(folder, b'moved-%d-' % moved + name))
            moved += 1
        except FileNotFoundError: # replaced by the next save already
            pass
)";
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // Both on one processor, as on a machine with one: the mover, woken
        // by the save's rename, mostly runs before the save goes on.
        const OneProcessor pin;
        QVERIFY(pin.processor() >= 0);
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(filetest::pythonProgram(), {QStringLiteral("-c"), QString::fromLatin1(mover), dir.path(),
                                                  celltext::intText(pin.processor())});
        QByteArray output;
        while (!output.contains("watching\n") && process.waitForReadyRead(kChildTimeoutMs))
            output += process.readAll();
        if (process.state() == QProcess::NotRunning && process.exitCode() == 3)
            QSKIP(qPrintable(QString::fromUtf8(output)));
        QVERIFY2(output.contains("watching\n"), output.constData());

        const QStringList formats{QStringLiteral("csv"), QStringLiteral("xlsx"), QStringLiteral("xls")};
        constexpr int kSaves = 150;
        QStringList failed;
        for (int i = 0; i < kSaves; ++i) {
            const QString file = dir.filePath(QStringLiteral("data.") + formats[i % 3]);
            const SaveOutcome outcome = save(kNewRows, formats[i % 3], file);
            if (!succeeded(outcome, file))
                failed << summary(outcome);
        }
        QVERIFY(filetest::writeFile(dir.filePath(QStringLiteral("stop")), {}));
        QVERIFY(process.waitForFinished(kChildTimeoutMs));
        output += process.readAll();
        QVERIFY2(process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0, output.constData());
        QVERIFY2(failed.isEmpty(), qPrintable(failedSaves(failed)));

        int moved = 0;
        for (const QString &name : entries(dir.path())) {
            if (name == QStringLiteral("stop"))
                continue;
            QVERIFY2(name.startsWith(QStringLiteral("moved-")), qPrintable(name));
            const QString path = dir.filePath(name);
            const QString format = QFileInfo(name).suffix();
            if (format == QStringLiteral("csv"))
                QCOMPARE(filetest::readFile(path), savedText(format).toUtf8());
            QString error;
            QCOMPARE(loadBack(format, path, &error), (Rows{{"new", ""}, {"", "数据"}}));
            QVERIFY2(error.isEmpty(), qPrintable(name + QStringLiteral(": ") + error));
            ++moved;
        }
        QVERIFY(moved > 0);
    }

    // Two copies of the program save the same file at once, a few hundred
    // times each, each its own table: every save of both succeeds, and the
    // file there at the end is whole, one of the two tables.
    void twoSavesOfOneFileBothSucceed_data() { addFormatRows(); }
    void twoSavesOfOneFileBothSucceed()
    {
        QFETCH(QString, format);
        const Rows tables[] = {kNewRows, Rows{{"second"}, {"表格"}}};
        const int saves = format == QStringLiteral("xlsx") ? 150 : 300;
        if (isChild(Role::SameFileSaver)) {
            const QDir folder(qEnvironmentVariable(kFolderVariable));
            const Rows &rows = tables[qEnvironmentVariableIntValue(kTableVariable)];
            // Both start together.
            QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(folder.filePath(QStringLiteral("go"))), kChildTimeoutMs);
            const QString file = folder.filePath(QStringLiteral("data.") + format);
            QStringList failed;
            for (int i = 0; i < saves; ++i) {
                const SaveOutcome outcome = save(rows, format, file);
                if (!succeeded(outcome, file))
                    failed << summary(outcome);
            }
            QVERIFY2(failed.isEmpty(), qPrintable(failedSaves(failed)));
            return;
        }
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QProcess children[2];
        for (int which = 0; which < 2; ++which) {
            QProcessEnvironment environment = childEnvironment(Role::SameFileSaver, dir.path());
            environment.insert(QString::fromLatin1(kTableVariable), celltext::intText(which));
            startChild(children[which], Role::SameFileSaver, environment);
        }
        for (QProcess &child : children)
            QVERIFY2(child.waitForStarted(kChildTimeoutMs), qPrintable(child.errorString()));
        QVERIFY(filetest::writeFile(dir.filePath(QStringLiteral("go")), {}));
        for (QProcess &child : children) {
            bool passed = false;
            finishChild(child, Role::SameFileSaver, &passed);
            if (!passed)
                return;
        }

        const QString file = dir.filePath(QStringLiteral("data.") + format);
        QString error;
        const Rows found = loadBack(format, file, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY2(found == tables[0] || found == tables[1], qPrintable(filetest::readFile(file).toHex()));
        QCOMPARE(entries(dir.path()), (QStringList{QFileInfo(file).fileName(), QStringLiteral("go")}));
    }

    // ---- a disk that runs full ------------------------------------------------------------

    // Writes cut short by a file size limit, in a process started with SIGXFSZ
    // at its default: the save fails with the reason, the process goes on, and
    // the old file stays as it was. An .xlsx save meets the limit in its
    // library's own temporary files first. Under a umask that takes the
    // owner's right to read (which binds a user, not root), the save is still
    // staged, not written in place, and leaves nothing in the temporary folder.
    void fileSizeLimitNamesTheReason_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<Role>("role");
        QTest::addColumn<int>("mask");
        for (const char *format : {"csv", "xlsx", "xls"}) {
            QTest::newRow(format) << QString::fromLatin1(format) << Role::FileSizeLimit << 022;
            QTest::addRow("%s, user, umask 477", format)
                << QString::fromLatin1(format) << Role::UnprivilegedFileSizeLimit << 0477;
        }
    }
    void fileSizeLimitNamesTheReason()
    {
        QFETCH(QString, format);
        QFETCH(Role, role);
        QFETCH(int, mask);
        if (!runsHere(role))
            return;
        rlimit limit{};
        QVERIFY(::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur == kFileSizeLimit);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString file = dir.filePath(QStringLiteral("old.") + format);
        QVERIFY(filetest::writeFile(file, kOldBytes));
        const QStringList temporary = entries(QDir::tempPath());

        SaveOutcome outcome;
        {
            const FileModeMask masked{mode_t(mask)};
            outcome = save(bigRows(), format, file);
        }
        QVERIFY2(failedWriting(outcome, file, EFBIG), qPrintable(summary(outcome)));
        QCOMPARE(filetest::readFile(file), kOldBytes);
        QCOMPARE(entries(dir.path()), QStringList{QFileInfo(file).fileName()});
        QCOMPARE(entries(QDir::tempPath()), temporary);
    }

    // A small filesystem that the save fills: the old file survives and the
    // box names the system's reason, and that the drive needs room for the
    // new file beside the old one.
    void fullDiskNamesTheReason_data() { addFormatRows(); }
    void fullDiskNamesTheReason()
    {
        QFETCH(QString, format);
        if (!runsHere(Role::FullDisk))
            return;
        const QString folder = qEnvironmentVariable(kFolderVariable);
        struct statfs filesystem {};
        QVERIFY(::statfs(QFile::encodeName(folder).constData(), &filesystem) == 0);
        QVERIFY2(filesystem.f_blocks * filesystem.f_bsize <= kFullDiskBytes, "the folder is no small filesystem");
        const QString file = QDir(folder).filePath(QStringLiteral("old.") + format);
        QVERIFY(filetest::writeFile(file, kOldBytes));

        const QStringList temporary = entries(QDir::tempPath());

        const SaveOutcome outcome = save(bigRows(), format, file);
        QVERIFY2(failedForRoom(outcome, file, ENOSPC), qPrintable(summary(outcome)));
        QCOMPARE(entries(QDir::tempPath()), temporary);
        QCOMPARE(filetest::readFile(file), kOldBytes);
        QCOMPARE(entries(folder), QStringList{QFileInfo(file).fileName()});
    }

    // A drive without room for the save's own folder (its space and inodes
    // used up) or its own file (one inode left, which the folder takes): the
    // save fails, naming the reason (and, over a file there, that the drive
    // needs room for both), as a save that runs out of room midway does.
    // Written in place instead, as a plain write, it would cut the old file
    // short or leave an empty new one. The old file stays byte for byte, and
    // nothing is made.
    void driveWithoutRoomForStaging_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<bool>("exists");
        QTest::addColumn<bool>("oneInodeLeft");
        for (const char *format : {"csv", "xlsx", "xls"}) {
            QTest::addRow("%s, file there, used up", format) << QString::fromLatin1(format) << true << false;
            QTest::addRow("%s, file there, one inode left", format) << QString::fromLatin1(format) << true << true;
            QTest::addRow("%s, new file, one inode left", format) << QString::fromLatin1(format) << false << true;
        }
    }
    void driveWithoutRoomForStaging()
    {
        QFETCH(QString, format);
        QFETCH(bool, exists);
        QFETCH(bool, oneInodeLeft);
        if (!runsHere(Role::SmallDrive))
            return;
        const QString folder = qEnvironmentVariable(kFolderVariable);
        const QString file = QDir(folder).filePath(QStringLiteral("old.") + format);
        if (exists)
            QVERIFY(filetest::writeFile(file, kOldBytes));
        QVERIFY(useUpDrive(folder, false, oneInodeLeft));
        const QStringList before = entries(folder);
        const QStringList temporary = entries(QDir::tempPath());

        const SaveOutcome outcome = save(bigRows(), format, file);
        QVERIFY2(exists ? failedForRoom(outcome, file, ENOSPC) : failedWriting(outcome, file, ENOSPC),
             qPrintable(summary(outcome)));
        QCOMPARE(entries(folder), before);
        QCOMPARE(entries(QDir::tempPath()), temporary);
        if (exists)
            QCOMPARE(filetest::readFile(file), kOldBytes);
    }

    // A save that runs out of descriptors at any step, as in a shell with
    // "ulimit -n" set low: each descriptor limit from none left up to the
    // first that lets the save through fails it with the system's reason
    // (for .xlsx too, where the writing library finds none for its sheet),
    // the old file byte for byte, nothing made beside it or in the temporary
    // folder, and no descriptor left open; the save's own folder goes also
    // where no descriptor is left to look into it.
    void outOfDescriptors_data() { addFormatAndExistenceRows("file there", "new file"); }
    void outOfDescriptors()
    {
        QFETCH(QString, format);
        QFETCH(bool, exists);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString name = QStringLiteral("data.") + format;
        const QString file = dir.filePath(name);
        if (exists)
            QVERIFY(filetest::writeFile(file, kOldBytes));
        const auto table = tableOf(kNewRows);
        // Once, with descriptors to spare, a save that fails and one that
        // succeeds: the checks of the sanitizer builds learn the types of
        // their objects then, where they still find the descriptors that
        // their own memory probes take.
        QVERIFY(!failure(saveTable(*table, format, dir.filePath(QStringLiteral("none/") + name))).isEmpty());
        QVERIFY(succeeded(saveTable(*table, format, dir.filePath(name + QStringLiteral(".once"))),
                          dir.filePath(name + QStringLiteral(".once"))));
        QVERIFY(QFile::remove(dir.filePath(name + QStringLiteral(".once"))));
        const QStringList temporary = entries(QDir::tempPath());
        const int open = openDescriptors();
        bool saved = false;
        QStringList failures;
        for (rlim_t limit = 0; !saved && limit < rlim_t(open) + 64; ++limit) {
            SaveOutcome outcome;
            {
                const DescriptorLimit few(limit);
                QVERIFY2(few.set, "the descriptor limit cannot be set");
                outcome = saveTable(*table, format, file);
            }
            saved = succeeded(outcome, file);
            if (saved)
                break;
            QVERIFY2(failedWriting(outcome, file, EMFILE),
                     qPrintable(QStringLiteral("limit ") + celltext::intText(limit) + QStringLiteral(": ")
                                + summary(outcome)));
            failures << summary(outcome);
            if (exists)
                QCOMPARE(filetest::readFile(file), kOldBytes);
            QCOMPARE(entries(dir.path()), exists ? QStringList{name} : QStringList());
            QCOMPARE(entries(QDir::tempPath()), temporary);
            QCOMPARE(openDescriptors(), open);
        }
        QVERIFY2(saved, qPrintable(failedSaves(failures)));
        QString error;
        QCOMPARE(readBack(format, file, &error), savedText(format));
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(entries(dir.path()), QStringList{name});
        QCOMPARE(entries(QDir::tempPath()), temporary);
    }

    // Another user links the name that a user is about to save to, in a
    // shared folder with the sticky bit, to another file of that user's (the
    // system lets them where that file is theirs to read and write, or where
    // fs.protected_hardlinks is 0), and uses up the drive's inodes. Such a
    // file is only ever replaced, and where the drive has no room for the
    // replacement the save fails: the other file stays as it was.
    void plantedLinkOnDriveWithoutInodes_data()
    {
        QTest::addColumn<bool>("unprivileged");
        QTest::newRow("user") << true;
        QTest::newRow("root") << false;
    }
    void plantedLinkOnDriveWithoutInodes()
    {
        QFETCH(bool, unprivileged);
        if (!runsHere(Role::SmallDrive))
            return;
        const uid_t saver = unprivileged ? kUnprivilegedId : 0;
        const QDir dir(qEnvironmentVariable(kFolderVariable));
        const QString shared = dir.filePath(QStringLiteral("shared"));
        QVERIFY(dir.mkdir(QStringLiteral("shared")));
        QVERIFY(::chmod(QFile::encodeName(shared).constData(), 01777) == 0);
        const QString mine = dir.filePath(QStringLiteral("mine.csv"));
        QVERIFY(makeFile(mine, Attributes{mode_t(unprivileged ? 0666 : 0644), saver, saver}));
        const QString target = QDir(shared).filePath(QStringLiteral("data.csv"));
        // Made as root, as the other user's link would be.
        QVERIFY(::link(QFile::encodeName(mine).constData(), QFile::encodeName(target).constData()) == 0);
        QVERIFY(useUpDrive(dir.path(), true, false));
        if (unprivileged)
            QVERIFY(becomeUnprivileged());

        const SaveOutcome outcome = save(kNewRows, QStringLiteral("csv"), target);
        QVERIFY2(failedForRoom(outcome, target, ENOSPC), qPrintable(summary(outcome)));
        QCOMPARE(filetest::readFile(mine), kOldBytes);
        QCOMPARE(entries(shared), QStringList{QStringLiteral("data.csv")});
    }

    // ---- the .xlsx library's own temporary files ------------------------------------------

    // The library writes the workbook's parts to temporary files of its own in
    // the system's temporary folder and does not check those writes: cut
    // short, they would make a truncated workbook behind a save reported as
    // done. The workbook is read back before it replaces the target (or, in a
    // folder the user may not write, before it is copied into the target), so
    // the save fails, naming the limit that cut them short (and the temporary
    // folder, where that has no room), and the old file stays as it was. So
    // it does where the limit leaves room for the finished workbook but not
    // for the library's files of the sheet, which hold its part twice at
    // their most: a large table of numbers, which packs into some hundred kB.
    void xlsxLibraryFilesCutShort_data()
    {
        QTest::addColumn<Role>("role");
        QTest::addColumn<bool>("exists");
        QTest::addColumn<bool>("readOnlyFolder");
        QTest::addColumn<int>("reason");
        QTest::addColumn<Rows>("rows");
        QTest::newRow("file size limit, new file") << Role::FileSizeLimit << false << false << EFBIG << bigRows();
        QTest::newRow("file size limit, read-only folder")
            << Role::UnprivilegedFileSizeLimit << true << true << EFBIG << bigRows();
        QTest::newRow("full temporary folder, file there")
            << Role::FullTemporaryFolder << true << false << ENOSPC << bigRows();
        QTest::newRow("full temporary folder, new file")
            << Role::FullTemporaryFolder << false << false << ENOSPC << bigRows();
        QTest::newRow("file size limit above the workbook, below the sheet's part")
            << Role::WorkbookFileSizeLimit << true << false << EFBIG << numberRows(6000);
        QTest::newRow("temporary folder with room for the workbook, not for the library's files")
            << Role::SmallTemporaryFolder << true << false << ENOSPC << numberRows(6000);
    }
    void xlsxLibraryFilesCutShort()
    {
        QFETCH(Role, role);
        QFETCH(bool, exists);
        QFETCH(bool, readOnlyFolder);
        QFETCH(int, reason);
        QFETCH(Rows, rows);
        if (role == Role::WorkbookFileSizeLimit)
            QVERIFY(xlsxfile::sheetXmlBytes(rows) > std::int64_t(kWorkbookFileSizeLimit));
        if (role == Role::SmallTemporaryFolder)
            QVERIFY(2 * xlsxfile::sheetXmlBytes(rows) > kSmallTemporaryBytes);
        if (!runsHere(role))
            return;
        // Outside the system's temporary folder, which a full one leaves roomy.
        const QString folder = QDir(qEnvironmentVariable(kFolderVariable)).filePath(QStringLiteral("data"));
        QVERIFY(QDir().mkpath(folder));
        const QString file = QDir(folder).filePath(QStringLiteral("old.xlsx"));
        if (exists)
            QVERIFY(filetest::writeFile(file, kOldBytes));
        std::optional<ModeRestorer> restorer;
        if (readOnlyFolder) {
            restorer.emplace(folder);
            QVERIFY(QFile::setPermissions(folder, kReadOnlyFolder));
            QVERIFY2(::access(QFile::encodeName(folder).constData(), W_OK) != 0,
                     "this user may write a read-only folder");
        }
        const QStringList temporary = entries(QDir::tempPath());

        const SaveOutcome outcome = save(rows, QStringLiteral("xlsx"), file);
        QVERIFY2(mountsItsTemporaryFolder(role) ? failedInTemporaryFolder(outcome, file, QDir::tempPath(), reason)
                                                : failedWriting(outcome, file, reason),
                 qPrintable(summary(outcome)));
        if (exists)
            QCOMPARE(filetest::readFile(file), kOldBytes);
        QCOMPARE(entries(folder), exists ? QStringList{QFileInfo(file).fileName()} : QStringList());
        // Nor is a staged workbook or a temporary file left behind.
        QCOMPARE(entries(QDir::tempPath()), temporary);
    }

    // The .xlsx library keeps the cells of a sheet in a temporary file of
    // its own, unlinked at once, which it closes only as it assembles the
    // workbook: a save that fails before (the temporary folder full), one
    // that refuses a text, or a workbook without cells would leave it open,
    // holding a descriptor and its space. 50 such saves, and one that fails
    // only as it copies the workbook in (the target's drive full), leave the
    // descriptors as they were.
    void workbookSavesLeaveNoDescriptorOpen_data()
    {
        QTest::addColumn<std::optional<Role>>("role"); // none: in this process
        QTest::addColumn<Rows>("rows");
        QTest::addColumn<int>("reason"); // 0: saved; -1: refused for the text
        QTest::newRow("full target") << std::optional(Role::FullDisk) << bigRows() << ENOSPC;
        QTest::newRow("full temporary folder") << std::optional(Role::FullTemporaryFolder) << bigRows() << ENOSPC;
        QTest::newRow("half a character") << std::optional<Role>() << Rows{{QString(QChar(0xD800))}} << -1;
        QTest::newRow("no cells") << std::optional<Role>() << Rows{{QStringLiteral(" ")}} << 0;
    }
    void workbookSavesLeaveNoDescriptorOpen()
    {
        QFETCH(std::optional<Role>, role);
        QFETCH(Rows, rows);
        QFETCH(int, reason);
        if (role && !runsHere(*role))
            return;
        QTemporaryDir here;
        // Outside the system's temporary folder, which a full one leaves roomy.
        const QString folder = role ? qEnvironmentVariable(kFolderVariable) : here.path();
        const QString file = QDir(folder).filePath(QStringLiteral("data.xlsx"));
        const int before = openDescriptors();
        for (int save = 0; save < 50; ++save) {
            const SaveOutcome outcome = savetest::save(rows, QStringLiteral("xlsx"), file);
            if (reason == 0)
                QVERIFY2(succeeded(outcome, file), qPrintable(summary(outcome)));
            else if (role == Role::FullTemporaryFolder)
                QVERIFY2(failedInTemporaryFolder(outcome, file, QDir::tempPath(), reason),
                         qPrintable(summary(outcome)));
            else if (reason > 0)
                QVERIFY2(failedWriting(outcome, file, reason), qPrintable(summary(outcome)));
            else
                QVERIFY2(!failure(outcome).isEmpty(), qPrintable(summary(outcome)));
        }
        QCOMPARE(openDescriptors(), before);
    }

    // The same table without a limit: the workbook is saved whole, and
    // python3-openpyxl reads every cell of it.
    void bigWorkbookIsSavedWhole()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString file = dir.filePath(QStringLiteral("old.xlsx"));
        QVERIFY(filetest::writeFile(file, kOldBytes));
        const Rows rows = bigRows();

        const SaveOutcome outcome = save(rows, QStringLiteral("xlsx"), file);
        QVERIFY2(succeeded(outcome, file), qPrintable(summary(outcome)));
        QStringList cells;
        for (qsizetype r = 0; r < rows.size(); ++r)
            for (qsizetype c = 0; c < rows[r].size(); ++c)
                cells << celltext::intText(r) + QStringLiteral(",") + celltext::intText(c) + QStringLiteral(":")
                             + rows[r][c];
        QString error;
        QCOMPARE(readBack(QStringLiteral("xlsx"), file, &error), cells.join(QLatin1Char('\n')));
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(entries(dir.path()), QStringList{QFileInfo(file).fileName()});
    }

    // The .xlsx writer's own failures name the file, as those of the other
    // formats do, and the system's reason where the library names one (not its
    // zip error), and otherwise plainly that the workbook could not be
    // completed, here because a device swallowed it.
    void xlsxWriterSaysWhyItFailed_data()
    {
        QTest::addColumn<QString>("device");
        QTest::addColumn<QString>("description");
        QTest::addColumn<bool>("whole"); // else what the description begins with
        QTest::newRow("full device") << QStringLiteral("/dev/full")
                                     << QStringLiteral("cannot write /dev/full: ") + reason(ENOSPC) << true;
        QTest::newRow("null device") << QStringLiteral("/dev/null")
                                     << QStringLiteral("cannot write /dev/null: the workbook could not be completed: "
                                                       "the written workbook does not read back: ")
                                     << false;
    }
    void xlsxWriterSaysWhyItFailed()
    {
        QFETCH(QString, device);
        QFETCH(QString, description);
        QFETCH(bool, whole);
        if (!QFileInfo(device).isWritable())
            QSKIP("no writable device here");
        const QStringList temporary = entries(QDir::tempPath());
        QString found;
        try {
            xlsxfile::writeXlsx(kNewRows, device); // opened and written, never replaced
        } catch (const tablefile::FileError &error) {
            found = QString::fromUtf8(error.what());
        }
        QCOMPARE(whole ? found : found.left(description.size()), description);
        QCOMPARE(entries(QDir::tempPath()), temporary);
    }

    // Where the system's temporary folder takes no folder, an .xlsx save
    // fails before it touches anything, naming the file being saved and the
    // temporary folder, over a file there and where there is none.
    void unusableTemporaryFolderNamesTheFile_data()
    {
        QTest::addColumn<bool>("exists");
        QTest::newRow("file there") << true;
        QTest::newRow("new file") << false;
    }
    void unusableTemporaryFolderNamesTheFile()
    {
        QFETCH(bool, exists);
        if (!runsHere(Role::Unprivileged))
            return;
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString file = dir.filePath(QStringLiteral("old.xlsx"));
        if (exists)
            QVERIFY(filetest::writeFile(file, kOldBytes));
        const QString temporary = dir.filePath(QStringLiteral("tmp"));
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("tmp")));
        const ModeRestorer restorer(temporary);
        QVERIFY(QFile::setPermissions(temporary, kReadOnlyFolder));
        const QByteArray systemTemporary = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(temporary));
        const SaveOutcome outcome = save(kNewRows, QStringLiteral("xlsx"), file);
        qputenv("TMPDIR", systemTemporary);

        QCOMPARE(failure(outcome), QStringLiteral("cannot write ") + file + QStringLiteral(": cannot create a folder in ")
                                       + temporary + QStringLiteral(": ") + reason(EACCES));
        if (exists)
            QCOMPARE(filetest::readFile(file), kOldBytes);
        QCOMPARE(entries(dir.path()), exists ? (QStringList{QStringLiteral("old.xlsx"), QStringLiteral("tmp")})
                                             : QStringList{QStringLiteral("tmp")});
        QCOMPARE(entries(temporary), QStringList());
    }

private:
    std::optional<QTemporaryDir> m_temporaryFolder;
};

QTEST_MAIN(TestFileSaves)
#include "test_file_saves.moc"
