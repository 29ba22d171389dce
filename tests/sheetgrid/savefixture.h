#pragma once
// What the save tests share: saving a small table through the table's own
// methods and reading the outcome (its boxes and debug lines); rows that run
// again in a child process of the test program as an unprivileged user,
// under a file size limit, on a small full filesystem or without /proc;
// files of other users, modes, owners, groups and ACLs (set and shown by
// setfacl and getfacl, Debian package acl); and independent readers of the
// saved workbooks.

#include "sheetgrid/clevertablewidget.h"
#include "sheetgrid/savefiles.h"
#include "sheetgrid/tablefile.h"
#include "sheetgrid/writelimits.h"

#include "filefixture.h"
#include "tablefixture.h"

#include "sheetgriditem/celltext.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <charconv>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace savetest {

using filetest::BoxLog;
using filetest::put;
using tablefile::Rows;

// ---- rows that run again in a child process ------------------------------------------

// What a child process started for the current test row is for.
enum class Role {
    Unprivileged,              // runs as kUnprivilegedId, where permissions apply
    UnprivilegedInGroup,       // the same, with kSharedGroupId among its groups
    FileSizeLimit,             // no file may grow beyond kFileSizeLimit bytes; SIGXFSZ at its default
    UnprivilegedFileSizeLimit, // both: under the file size limit, and as kUnprivilegedId when started by root
    FullDisk,                  // its folder is a filesystem of kFullDiskBytes, private to the child
    SmallDrive,                // its folder is a filesystem of kSmallDriveOptions, private to the child, still root
    FullTemporaryFolder,       // its system temporary folder (TMPDIR) is such a filesystem, its folder is not
    WorkbookFileSizeLimit,     // no file may grow beyond kWorkbookFileSizeLimit bytes
    SmallTemporaryFolder,      // its TMPDIR is a filesystem of kSmallTemporaryOptions, its folder is not
    SameFileSaver,             // saves one file over and over while another such child does the same
    WithoutProc,               // in a mount namespace of its own, where leaveProc() takes /proc away
    OwnMounts,                 // in a mount namespace of its own, still root, where the row mounts what it needs
};

inline constexpr uid_t kUnprivilegedId = 65534; // "nobody"
inline constexpr uid_t kOtherUserId = 65533;
inline constexpr uid_t kFolderOwnerId = 65532; // owns the shared folders of the link tests
inline constexpr gid_t kSharedGroupId = 100; // "users"
inline constexpr rlim_t kFileSizeLimit = 64 * 1024;
// Room for a workbook of some hundred kB, not for the writing library's files of
// the sheet of numberRows(): the one above that it holds at once, the other above
// the largest.
inline constexpr rlim_t kWorkbookFileSizeLimit = 1024 * 1024;
inline constexpr std::int64_t kSmallTemporaryBytes = 2 * 1024 * 1024;
inline constexpr char kSmallTemporaryOptions[] = "size=2097152";
inline constexpr unsigned long kFullDiskBytes = 64 * 1024;
inline constexpr char kFullDiskOptions[] = "size=65536";
// Room for a few files: small enough to use up its space and its inodes.
inline constexpr char kSmallDriveOptions[] = "size=262144,nr_inodes=16";
// A child exits with this when it could not take its role.
inline constexpr int kRoleRefused = 125;
// A child still running after this has hung.
inline constexpr int kChildTimeoutMs = 120000;

inline constexpr char kRoleVariable[] = "KURVIX_SAVE_TEST_ROLE";
inline constexpr char kFolderVariable[] = "KURVIX_SAVE_TEST_FOLDER";
inline constexpr char kTableVariable[] = "KURVIX_SAVE_TEST_TABLE"; // which of two tables a SameFileSaver saves

inline QString roleName(Role role)
{
    switch (role) {
    case Role::Unprivileged:
        return QStringLiteral("unprivileged");
    case Role::UnprivilegedInGroup:
        return QStringLiteral("unprivileged-in-group");
    case Role::FileSizeLimit:
        return QStringLiteral("file-size-limit");
    case Role::UnprivilegedFileSizeLimit:
        return QStringLiteral("unprivileged-file-size-limit");
    case Role::FullDisk:
        return QStringLiteral("full-disk");
    case Role::SmallDrive:
        return QStringLiteral("small-drive");
    case Role::FullTemporaryFolder:
        return QStringLiteral("full-temporary-folder");
    case Role::WorkbookFileSizeLimit:
        return QStringLiteral("workbook-file-size-limit");
    case Role::SmallTemporaryFolder:
        return QStringLiteral("small-temporary-folder");
    case Role::SameFileSaver:
        return QStringLiteral("same-file-saver");
    case Role::WithoutProc:
        return QStringLiteral("without-proc");
    case Role::OwnMounts:
        return QStringLiteral("own-mounts");
    }
    return {};
}

inline bool isChild(Role role)
{
    return qEnvironmentVariable(kRoleVariable) == roleName(role);
}

inline bool isUnprivileged(Role role)
{
    return role == Role::Unprivileged || role == Role::UnprivilegedInGroup || role == Role::UnprivilegedFileSizeLimit
           || role == Role::WithoutProc;
}

// Whether the child's folder is a small filesystem of its own.
inline bool mountsItsFolder(Role role)
{
    return role == Role::FullDisk || role == Role::SmallDrive;
}

inline bool hasFileSizeLimit(Role role)
{
    return role == Role::FileSizeLimit || role == Role::UnprivilegedFileSizeLimit
           || role == Role::WorkbookFileSizeLimit;
}

// Whether the child's system temporary folder is a small filesystem of its own.
inline bool mountsItsTemporaryFolder(Role role)
{
    return role == Role::FullTemporaryFolder || role == Role::SmallTemporaryFolder;
}

// The role this process was started for, if it is such a child.
inline std::optional<Role> childRole()
{
    for (Role role : {Role::Unprivileged, Role::UnprivilegedInGroup, Role::FileSizeLimit,
                      Role::UnprivilegedFileSizeLimit, Role::FullDisk, Role::SmallDrive, Role::FullTemporaryFolder,
                      Role::WorkbookFileSizeLimit, Role::SmallTemporaryFolder,
                      Role::SameFileSaver, Role::WithoutProc, Role::OwnMounts})
        if (isChild(role))
            return role;
    return std::nullopt;
}

// Becomes `user`, with a group of the same number; `groups`: the
// supplementary groups the user keeps. System calls only.
inline bool becomeUser(uid_t user, const std::vector<gid_t> &groups = {})
{
    return ::setgroups(groups.size(), groups.data()) == 0 && ::setresgid(user, user, user) == 0
           && ::setresuid(user, user, user) == 0;
}

inline bool becomeUnprivileged(const std::vector<gid_t> &groups = {})
{
    return becomeUser(kUnprivilegedId, groups);
}

// Links `to` to the file `from` as `user` does (a process of theirs, with a
// group of the same number and no other), so the system's guard on links
// judges the link as theirs.
inline bool linkAs(uid_t user, const QString &from, const QString &to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(becomeUser(user) && ::link(source.constData(), target.constData()) == 0 ? 0 : 1);
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Takes the role in the child between fork and exec: system calls only.
// `mountPoint`: where a role with a small filesystem mounts it.
inline void takeRole(Role role, const char *mountPoint)
{
    bool taken = false;
    switch (role) {
    case Role::Unprivileged:
        taken = becomeUnprivileged();
        break;
    case Role::UnprivilegedInGroup:
        taken = becomeUnprivileged({kSharedGroupId});
        break;
    case Role::FileSizeLimit:
    case Role::UnprivilegedFileSizeLimit:
    case Role::WorkbookFileSizeLimit: {
        // At its default the signal ends the process at the first write past the
        // limit, unless the program's start-up ignores it (initTestCase).
        const rlim_t bytes = role == Role::WorkbookFileSizeLimit ? kWorkbookFileSizeLimit : kFileSizeLimit;
        const rlimit limit{bytes, bytes};
        taken = ::signal(SIGXFSZ, SIG_DFL) != SIG_ERR && ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
        // Any other user is unprivileged already.
        if (taken && role == Role::UnprivilegedFileSizeLimit && ::geteuid() == 0)
            taken = becomeUnprivileged();
        break;
    }
    case Role::FullDisk:
    case Role::SmallDrive:
    case Role::FullTemporaryFolder:
    case Role::SmallTemporaryFolder:
        // A mount namespace of its own: the small filesystem vanishes with the child.
        taken = ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0
                && ::mount("tmpfs", mountPoint, "tmpfs", MS_NOSUID | MS_NODEV,
                           role == Role::SmallDrive             ? kSmallDriveOptions
                           : role == Role::SmallTemporaryFolder ? kSmallTemporaryOptions
                                                                : kFullDiskOptions)
                       == 0;
        break;
    case Role::SameFileSaver:
        taken = true; // as this process is
        break;
    case Role::WithoutProc:
    case Role::OwnMounts:
        // Still root: the sanitizers read /proc as the program starts, so it
        // goes only once the test runs (leaveProc); the row's mounts vanish
        // with the child.
        taken = ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
        break;
    }
    if (!taken)
        ::_exit(kRoleRefused);
}

// In a child of Role::WithoutProc: /proc is gone from its mount namespace, as
// in a container or chroot that mounts none, and the child is the
// unprivileged user from then on.
inline bool leaveProc()
{
    return ::umount2("/proc", MNT_DETACH) == 0 && becomeUnprivileged();
}

// An environment for a child process that takes `role`, its files in `folder`.
inline QProcessEnvironment childEnvironment(Role role, const QString &folder)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kRoleVariable), roleName(role));
    environment.insert(QString::fromLatin1(kFolderVariable), folder);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return environment;
}

// Starts this program again in `child` for the current test row, in a
// process that takes `role`. `mountPoint`: where a role with a small
// filesystem mounts it.
inline void startChild(QProcess &child, Role role, const QProcessEnvironment &environment,
                       const QByteArray &mountPoint = {})
{
    const QString row = QString::fromLatin1(QTest::currentTestFunction()) + QStringLiteral(":")
                        + QString::fromUtf8(QTest::currentDataTag());
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.setChildProcessModifier([role, mountPoint] { takeRole(role, mountPoint.constData()); });
    child.start(QCoreApplication::applicationFilePath(), {row});
}

// Waits for a child from startChild() and makes its outcome this row's: a
// failure, a skip or a hang of the child. `passed` is set where it passed.
inline void finishChild(QProcess &child, Role role, bool *passed)
{
    *passed = false;
    if (!child.waitForStarted(kChildTimeoutMs))
        QSKIP(qPrintable(QStringLiteral("this program cannot run as a child (") + roleName(role)
                         + QStringLiteral("): ") + child.errorString()));
    if (!child.waitForFinished(kChildTimeoutMs)) {
        child.kill();
        child.waitForFinished();
        QFAIL(qPrintable(QStringLiteral("the child (") + roleName(role) + QStringLiteral(") hung:\n")
                         + QString::fromLocal8Bit(child.readAll())));
    }
    const QString output = QString::fromLocal8Bit(child.readAll());
    if (child.exitStatus() == QProcess::NormalExit && child.exitCode() == kRoleRefused)
        QSKIP(qPrintable(QStringLiteral("the child could not take its role (") + roleName(role)
                         + QStringLiteral("): no privilege for it here")));
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, qPrintable(output));
    // "PASS   : TestClass::function(row)"
    const QString name = QStringLiteral("::") + QString::fromLatin1(QTest::currentTestFunction())
                         + QStringLiteral("(") + QString::fromUtf8(QTest::currentDataTag()) + QStringLiteral(")");
    bool passedThere = false;
    for (const QString &line : output.split(QLatin1Char('\n'))) {
        const QString said = line.trimmed();
        if (said.startsWith(QStringLiteral("SKIP   : ")) && said.contains(name))
            QSKIP(qPrintable(line));
        passedThere = passedThere || (said.startsWith(QStringLiteral("PASS   : ")) && said.endsWith(name));
    }
    QVERIFY2(passedThere, qPrintable(output));
    *passed = true;
}

// Runs the current test row again in a child process that takes `role`, and
// makes its outcome this row's: a failure, a skip or a hang of the child.
// `prepare` puts the row's files into the child's folder first, from here.
inline void runInChild(Role role, const std::function<bool(const QString &folder)> &prepare = {})
{
    const bool mounts = mountsItsFolder(role) || mountsItsTemporaryFolder(role);
    if (mounts && ::geteuid() != 0)
        QSKIP("a small full filesystem is mounted only as root");
    if (role == Role::WithoutProc && ::geteuid() != 0)
        QSKIP("/proc is taken away only as root");
    if (role == Role::OwnMounts && ::geteuid() != 0)
        QSKIP("the tests mount only as root");
    // The child's files stay in this folder, which this process removes
    // whatever the child left there.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    if (isUnprivileged(role) && ::geteuid() == 0)
        QVERIFY(::chown(QFile::encodeName(folder.path()).constData(), kUnprivilegedId, kUnprivilegedId) == 0);
    if (prepare)
        QVERIFY(prepare(folder.path()));
    // The small filesystem: the folder itself, or a temporary folder within it.
    QString small;
    if (mountsItsFolder(role))
        small = folder.path();
    if (mountsItsTemporaryFolder(role)) {
        small = folder.filePath(QStringLiteral("tmp"));
        QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("tmp")));
    }

    QProcessEnvironment environment = childEnvironment(role, folder.path());
    if (mountsItsTemporaryFolder(role))
        environment.insert(QStringLiteral("TMPDIR"), small);
    else if (!mountsItsFolder(role))
        environment.insert(QStringLiteral("TMPDIR"), folder.path());

    QProcess child;
    startChild(child, role, environment, QFile::encodeName(small));
    bool passed = false;
    finishChild(child, role, &passed);
}

// A row whose files root prepares with `prepare` (files of other users, say):
// the folder where its checks run in this process, a new one here (kept in
// `here`) for a row of root's, the child's own in the child; none where the
// row ran in a child process that takes `role` instead, for an `unprivileged`
// row, and its outcome was checked here, or where it cannot run.
inline std::optional<QString> preparedFolder(bool unprivileged, Role role,
                                             const std::function<bool(const QString &folder)> &prepare,
                                             std::optional<QTemporaryDir> &here)
{
    if (isChild(role))
        return qEnvironmentVariable(kFolderVariable);
    if (::geteuid() != 0) {
        QTest::qSkip("files of other users are made only as root", __FILE__, __LINE__);
        return std::nullopt;
    }
    if (unprivileged) {
        runInChild(role, prepare);
        return std::nullopt;
    }
    here.emplace();
    if (!here->isValid() || !prepare(here->path())) {
        QTest::qFail("the row's files could not be made", __FILE__, __LINE__);
        return std::nullopt;
    }
    return here->path();
}

// Whether the current row's checks run in this process; otherwise the row has
// run in a child process that takes `role`, and its outcome was checked here.
inline bool runsHere(Role role)
{
    if (isChild(role))
        return true;
    if (role == Role::Unprivileged && ::geteuid() != 0)
        return true;
    runInChild(role);
    return false;
}

// ---- saves ------------------------------------------------------------------------

inline const QByteArray kOldBytes("old content\r\n");

// The small table the tests save, and what it becomes in each format.
inline const Rows kNewRows{{"new", ""}, {"", "数据"}};
inline QString savedText(const QString &format)
{
    return format == QStringLiteral("csv") ? QStringLiteral("new, \r\n ,数据\r\n") : QStringLiteral("0,0:new\n1,1:数据");
}

// A table of `rowCount` rows of four texts that compress poorly.
inline Rows randomRows(int rowCount)
{
    std::mt19937 random(20240601);
    const QString digits = QStringLiteral("0123456789abcdef");
    Rows rows;
    rows.reserve(rowCount);
    for (int r = 0; r < rowCount; ++r) {
        QStringList row;
        for (int c = 0; c < 4; ++c) {
            QString text;
            for (int i = 0; i < 32; ++i)
                text += digits.at(int(random() % 16));
            row << text;
        }
        rows << row;
    }
    return rows;
}

// A table of `rowCount` rows of four numbers of six digits, which compress well.
inline Rows numberRows(int rowCount)
{
    Rows rows;
    rows.reserve(rowCount);
    for (int r = 0; r < rowCount; ++r) {
        QStringList row;
        for (int c = 0; c < 4; ++c)
            row << celltext::intText(100'000 + (r * 4 + c) * 7919 % 900'000);
        rows << row;
    }
    return rows;
}

// A table whose file in every format is far larger than kFileSizeLimit and
// kFullDiskBytes.
inline Rows bigRows()
{
    return randomRows(2000);
}

struct SaveOutcome
{
    QList<dialogseam::MessageRequest> boxes;
    QStringList debugLines;
};

// A table holding `rows`, its extent computed, as the save command leaves it.
inline std::unique_ptr<CleverTableWidget> tableOf(const Rows &rows)
{
    qsizetype width = 0;
    for (const QStringList &row : rows)
        width = std::max(width, row.size());
    auto table = std::make_unique<CleverTableWidget>(nullptr, int(rows.size()), int(width));
    {
        const auto bulk = table->bulk_change(); // the extent once, not after every cell
        for (int r = 0; r < rows.size(); ++r)
            for (int c = 0; c < rows[r].size(); ++c)
                if (!rows[r][c].isEmpty())
                    put(*table, r, c, rows[r][c]);
    }
    table->get_max_content_pos();
    return table;
}

// Saves `table` through its method for `format`.
inline SaveOutcome saveTable(CleverTableWidget &table, const QString &format, const QString &path)
{
    BoxLog boxes;
    DebugCapture debug;
    (table.*filetest::formatMethods(format).save)(path);
    return {boxes.boxes, debug.lines};
}

// Saves `rows` as a table through its method for `format`.
inline SaveOutcome save(const Rows &rows, const QString &format, const QString &path)
{
    const auto table = tableOf(rows);
    return saveTable(*table, format, path);
}

// The boxes and debug lines, for the message of a failed check.
inline QString summary(const SaveOutcome &outcome)
{
    QStringList lines;
    for (const auto &box : outcome.boxes)
        lines << QStringLiteral("box ") + box.title + QStringLiteral(": ") + box.text;
    for (const QString &line : outcome.debugLines)
        lines << QStringLiteral("debug: ") + line;
    return lines.join(QLatin1Char('\n'));
}

inline bool succeeded(const SaveOutcome &outcome, const QString &path)
{
    return outcome.boxes.size() == 1 && outcome.boxes.first().icon == QMessageBox::Information
           && outcome.boxes.first().title == QStringLiteral("保存成功")
           && outcome.boxes.first().text == QStringLiteral("文件已保存至：") + path
           && outcome.debugLines == QStringList{QStringLiteral("Saved file: ") + path};
}

// The description of a failed save (its one error box, repeated by its one
// debug line); a null string when the save did anything else.
inline QString failure(const SaveOutcome &outcome)
{
    const QString fixed = QStringLiteral("保存文件时出现错误\n\n");
    if (outcome.boxes.size() != 1 || outcome.boxes.first().icon != QMessageBox::Critical
        || outcome.boxes.first().title != QStringLiteral("保存错误") || !outcome.boxes.first().text.startsWith(fixed))
        return {};
    const QString description = outcome.boxes.first().text.mid(fixed.size());
    if (outcome.debugLines != QStringList{QStringLiteral("Error saving file: ") + description})
        return {};
    return description;
}

// How many of a series of saves failed, and the first failure.
inline QString failedSaves(const QStringList &summaries)
{
    return celltext::intText(summaries.size()) + QStringLiteral(" saves failed, the first: ") + summaries.value(0);
}

// The system's text for an errno value, as this process words it.
inline QString reason(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

// Whether `outcome` is a failure that names the system's reason `code`.
inline bool failedFor(const SaveOutcome &outcome, int code)
{
    return failure(outcome).endsWith(QStringLiteral(": ") + reason(code));
}

// The same, where the failure also names the file, as "cannot write FILE: REASON".
inline bool failedWriting(const SaveOutcome &outcome, const QString &file, int code)
{
    return failure(outcome) == QStringLiteral("cannot write ") + file + QStringLiteral(": ") + reason(code);
}

// The same for a save that replaces a file on a drive without room (`code`
// ENOSPC or EDQUOT): the failure says that the drive needs room for both.
inline bool failedForRoom(const SaveOutcome &outcome, const QString &file, int code)
{
    return failure(outcome) == QStringLiteral("cannot write ") + file + QStringLiteral(": ") + reason(code)
                                   + QStringLiteral("; the save writes the new file beside the old one, which it "
                                                    "keeps until the new one is complete, so the drive needs room "
                                                    "for both");
}

// The same for an .xlsx save whose temporary folder `folder` has no room.
inline bool failedInTemporaryFolder(const SaveOutcome &outcome, const QString &file, const QString &folder, int code)
{
    return failure(outcome) == QStringLiteral("cannot write ") + file
                                   + QStringLiteral(": cannot write in the temporary folder ") + folder
                                   + QStringLiteral(": ") + reason(code);
}

// Every entry of a folder, hidden ones and dangling links included.
inline QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

// What an independent reader finds in a saved file: a CSV file's text as it
// is; a workbook's cells as "row,column:text" lines (python3-openpyxl for
// .xlsx, python3-xlrd for .xls).
inline const char *const kWorkbookReader = R"(
import sys
path, kind = sys.argv[1], sys.argv[2]
if kind == 'xlsx':
    from openpyxl import load_workbook
    sheet = load_workbook(path).worksheets[0]
    cells = [(c.row - 1, c.column - 1, c.value) for row in sheet.iter_rows() for c in row if c.value is not None]
else:
    import xlrd
    sheet = xlrd.open_workbook(path).sheet_by_index(0)
    cells = [(r, c, sheet.cell_value(r, c)) for r in range(sheet.nrows) for c in range(sheet.ncols)
             if sheet.cell_type(r, c) != xlrd.XL_CELL_EMPTY]
sys.stdout.buffer.write('\n'.join('%d,%d:%s' % cell for cell in cells).encode('utf-8'))
)";

inline QString readBack(const QString &format, const QString &path, QString *error)
{
    if (format == QStringLiteral("csv")) {
        error->clear();
        return QString::fromUtf8(filetest::readFile(path));
    }
    return QString::fromUtf8(filetest::runPython(QString::fromLatin1(kWorkbookReader), {path, format}, error));
}

// A file name of exactly `bytes` bytes in UTF-8 ending in ".<format>": "b"s,
// or as many Chinese characters (3 bytes each) as fit, and "b"s for the rest.
inline QString longName(int bytes, bool chinese, const QString &format)
{
    const int stem = bytes - 1 - int(format.size());
    const int characters = chinese ? stem / 3 : 0;
    return QStringLiteral("数据表").repeated(characters).left(characters)
           + QString(stem - 3 * characters, QLatin1Char('b')) + QStringLiteral(".") + format;
}

// What the table's own load of `format` makes of the file at `path`: every
// cell of the loaded rectangle, a blank one as "" ("" and " " alike).
inline Rows loadBack(const QString &format, const QString &path, QString *error)
{
    BoxLog boxes;
    DebugCapture debug;
    CleverTableWidget table(nullptr, 1, 1);
    (table.*filetest::formatMethods(format).load)(path);
    *error = boxes.boxes.isEmpty() ? QString() : boxes.boxes.first().text;
    table.get_max_content_pos();
    Rows rows;
    for (int r = 0; r <= table.max_content_row; ++r) {
        QStringList row;
        for (int c = 0; c <= table.max_content_col; ++c) {
            const QString text = filetest::cell(table, r, c);
            row << (celltext::isBlankText(text) ? QString() : text);
        }
        rows << row;
    }
    return rows;
}

// Gives a folder its mode back when the test ends, also after a failed check,
// so that it can be removed.
class ModeRestorer
{
public:
    explicit ModeRestorer(QString path) : m_path(std::move(path)), m_mode(QFile::permissions(m_path)) {}
    ~ModeRestorer() { QFile::setPermissions(m_path, m_mode); }
    ModeRestorer(const ModeRestorer &) = delete;
    ModeRestorer &operator=(const ModeRestorer &) = delete;

private:
    QString m_path;
    QFile::Permissions m_mode;
};

inline constexpr QFile::Permissions kReadOnly =
    QFile::ReadOwner | QFile::ReadUser | QFile::ReadGroup | QFile::ReadOther;
inline constexpr QFile::Permissions kReadOnlyFolder =
    kReadOnly | QFile::ExeOwner | QFile::ExeUser | QFile::ExeGroup | QFile::ExeOther;

inline void addFormatRows()
{
    QTest::addColumn<QString>("format");
    for (const char *format : {"csv", "xlsx", "xls"})
        QTest::newRow(format) << QString::fromLatin1(format);
}

// Each format with a target that is there and one that is not yet, the rows
// named "<format>, <there>" and "<format>, <missing>".
inline void addFormatAndExistenceRows(const char *there, const char *missing)
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<bool>("exists");
    for (const char *format : {"csv", "xlsx", "xls"}) {
        QTest::addRow("%s, %s", format, there) << QString::fromLatin1(format) << true;
        QTest::addRow("%s, %s", format, missing) << QString::fromLatin1(format) << false;
    }
}

// ---- modes, owners and groups --------------------------------------------------------

// Which file a name leads to, and its size.
struct Identity
{
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
};

inline std::optional<Identity> identity(const QString &path)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return Identity{info.st_dev, info.st_ino, info.st_size};
}

inline bool sameFile(const std::optional<Identity> &one, const std::optional<Identity> &other)
{
    return one && other && one->device == other->device && one->inode == other->inode;
}



// What stat() says of a file: its permission bits, owner and group.
struct Attributes
{
    mode_t mode = 0;
    uid_t owner = 0;
    gid_t group = 0;
    friend bool operator==(const Attributes &, const Attributes &) = default;
};

inline std::optional<Attributes> attributes(const QString &path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return Attributes{mode_t(info.st_mode & 07777), info.st_uid, info.st_gid};
}

inline QString describe(const std::optional<Attributes> &found)
{
    if (!found)
        return QStringLiteral("no file");
    char digits[8] = {};
    const char *end = std::to_chars(digits, digits + sizeof digits, unsigned(found->mode), 8).ptr;
    return QString::fromLatin1(digits, end - digits).rightJustified(4, QLatin1Char('0')) + QStringLiteral(" ")
           + celltext::intText(found->owner) + QStringLiteral(":") + celltext::intText(found->group);
}

// A file holding kOldBytes with these attributes; only root may give it
// another owner.
inline bool makeFile(const QString &path, const Attributes &wanted)
{
    const QByteArray name = QFile::encodeName(path);
    return filetest::writeFile(path, kOldBytes) && ::chown(name.constData(), wanted.owner, wanted.group) == 0
           && ::chmod(name.constData(), wanted.mode) == 0 && attributes(path) == wanted;
}

// Sets the file mode mask for the life of the object.
class FileModeMask
{
public:
    explicit FileModeMask(mode_t mask) : m_old(::umask(mask)) {}
    ~FileModeMask() { ::umask(m_old); }
    FileModeMask(const FileModeMask &) = delete;
    FileModeMask &operator=(const FileModeMask &) = delete;

private:
    mode_t m_old;
};

// ---- access ACLs, set and shown by setfacl and getfacl (Debian package acl) ----------------

// Why ACLs cannot be tested here (no tools, or a filesystem that keeps none);
// empty where they can.
inline QString aclsUnavailable()
{
    QTemporaryDir dir;
    if (!dir.isValid())
        return QStringLiteral("no temporary folder");
    QProcess tool;
    tool.setProcessChannelMode(QProcess::MergedChannels);
    tool.start(QStringLiteral("setfacl"), {QStringLiteral("-d"), QStringLiteral("-m"), QStringLiteral("u:65533:r--"),
                                           dir.path()});
    if (!tool.waitForStarted() || !tool.waitForFinished())
        return QStringLiteral("setfacl (Debian package acl) does not run here");
    if (tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
        return QStringLiteral("the temporary folder's filesystem keeps no ACLs: ")
               + QString::fromLocal8Bit(tool.readAll()).trimmed();
    return {};
}

enum class AclKind { Access, FolderDefault };

// Adds the entries of `spec` ("u:65533:r--,g::rw-") to a file's access ACL or
// a folder's default ACL.
inline bool setAcl(const QString &path, const QString &spec, AclKind kind = AclKind::Access)
{
    QStringList args;
    if (kind == AclKind::FolderDefault)
        args << QStringLiteral("-d");
    args << QStringLiteral("-m") << spec << path;
    return QProcess::execute(QStringLiteral("setfacl"), args) == 0;
}

// A file's ACL as getfacl lists it, its entries joined by ",".
inline QString aclText(const QString &path)
{
    QProcess tool;
    tool.start(QStringLiteral("getfacl"), {QStringLiteral("-cnpE"), path});
    if (!tool.waitForFinished() || tool.exitCode() != 0)
        return QStringLiteral("getfacl failed: ") + QString::fromLocal8Bit(tool.readAllStandardError());
    const QString listing = QString::fromLocal8Bit(tool.readAllStandardOutput());
    return listing.split(QLatin1Char('\n'), Qt::SkipEmptyParts).join(QLatin1Char(','));
}

// Whether a file has an access ACL beyond its mode.
inline bool hasAccessAcl(const QString &path)
{
    return ::lgetxattr(QFile::encodeName(path).constData(), "system.posix_acl_access", nullptr, 0) >= 0;
}

// A symbolic link at `path` to `target`, owned by `owner`.
inline bool makeLink(const QString &target, const QString &path, uid_t owner)
{
    return QFile::link(target, path) && ::lchown(QFile::encodeName(path).constData(), owner, owner) == 0;
}

// Sets one of the system's settings for files, /proc/sys/fs/`name`, to
// `value` for the life of the object, where the process may (as root). Only
// one test program sets each one, since they are the whole system's.
class SystemSetting
{
public:
    SystemSetting(const char *name, const QByteArray &value)
        : m_path(QStringLiteral("/proc/sys/fs/") + QString::fromLatin1(name))
    {
        QFile setting(m_path);
        if (!setting.open(QIODevice::ReadWrite)) {
            // One that already has the value need not be set.
            QFile reading(m_path);
            if (!reading.open(QIODevice::ReadOnly) || reading.readAll().trimmed() != value)
                why = setting.errorString();
            return;
        }
        m_before = setting.readAll().trimmed();
        setting.seek(0);
        if (setting.write(value + '\n') != value.size() + 1 || !setting.flush()) {
            why = setting.errorString();
            m_before.clear();
        }
    }
    ~SystemSetting()
    {
        if (m_before.isEmpty())
            return;
        QFile setting(m_path);
        if (setting.open(QIODevice::WriteOnly))
            setting.write(m_before + '\n');
    }
    SystemSetting(const SystemSetting &) = delete;
    SystemSetting &operator=(const SystemSetting &) = delete;

    // Why it could not be set; empty where it is.
    QString why;

private:
    QString m_path;
    QByteArray m_before;
};

// How many descriptors this process holds open.
inline int openDescriptors()
{
    return int(entries(QStringLiteral("/proc/self/fd")).size());
}

// What each save test program does as it starts: as the program's start-up,
// writes past the file size limit or into a pipe whose reader has gone fail
// instead of ending the process; outside a child, the system's temporary
// folder becomes `temporaryFolder`, a folder of this run's own where whatever
// a save leaves shows, and which an unprivileged child may pass through to
// its own folder.
inline void startSaveTests(std::optional<QTemporaryDir> &temporaryFolder)
{
    const std::optional<Role> role = childRole();
    if (role && hasFileSizeLimit(*role)) {
        // Started as the program is: SIGXFSZ at its default, without the
        // program's start-up below the first write past the limit would
        // end this process.
        struct sigaction current {};
        QVERIFY(::sigaction(SIGXFSZ, nullptr, &current) == 0);
        QVERIFY(current.sa_handler == SIG_DFL);
    }
    tablefile::ignoreWriteFailureSignals();
    if (role)
        return;
    temporaryFolder.emplace();
    QVERIFY(temporaryFolder->isValid());
    QVERIFY(QFile::setPermissions(temporaryFolder->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                               | QFile::ExeGroup | QFile::ExeOther));
    qputenv("TMPDIR", QFile::encodeName(temporaryFolder->path()));
}

} // namespace savetest

Q_DECLARE_METATYPE(savetest::Role)
Q_DECLARE_METATYPE(savetest::Attributes)
