// Where a save writes and what it says when the system refuses, in all three
// formats: a target the user may not write, a folder the user may not write,
// chains of symbolic links, a disk that runs full, and the .xlsx library's own
// temporary files cut short. Permissions mean nothing to root, so as root the
// permission rows run again in a child process of this program as an
// unprivileged user; a file size limit and a small full filesystem likewise
// exist only in a child process.

#include "sheetgrid/clevertablewidget.h"
#include "sheetgrid/tablefile.h"
#include "sheetgrid/xlsxwrite.h"

#include "filefixture.h"
#include "tablefixture.h"

#include "sheetgriditem/celltext.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <optional>
#include <random>

#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/vfs.h>
#include <unistd.h>

using filetest::BoxLog;
using filetest::put;
using tablefile::Rows;

namespace {

// ---- rows that run again in a child process ------------------------------------------

// What a child process started for the current test row is for.
enum class Role {
    Unprivileged,              // runs as kUnprivilegedId, where permissions apply
    FileSizeLimit,             // no file may grow beyond kFileSizeLimit bytes (writes fail with EFBIG)
    UnprivilegedFileSizeLimit, // both: under the file size limit, and as kUnprivilegedId when started by root
    FullDisk,                  // its folder is a filesystem of kFullDiskBytes, private to the child
    FullTemporaryFolder,       // its system temporary folder (TMPDIR) is such a filesystem, its folder is not
};

constexpr uid_t kUnprivilegedId = 65534; // "nobody"
constexpr rlim_t kFileSizeLimit = 64 * 1024;
constexpr unsigned long kFullDiskBytes = 64 * 1024;
constexpr char kFullDiskOptions[] = "size=65536";
// A child exits with this when it could not take its role.
constexpr int kRoleRefused = 125;
// A child still running after this has hung.
constexpr int kChildTimeoutMs = 120000;

constexpr char kRoleVariable[] = "KURVIX_SAVE_TEST_ROLE";
constexpr char kFolderVariable[] = "KURVIX_SAVE_TEST_FOLDER";

QString roleName(Role role)
{
    switch (role) {
    case Role::Unprivileged:
        return QStringLiteral("unprivileged");
    case Role::FileSizeLimit:
        return QStringLiteral("file-size-limit");
    case Role::UnprivilegedFileSizeLimit:
        return QStringLiteral("unprivileged-file-size-limit");
    case Role::FullDisk:
        return QStringLiteral("full-disk");
    case Role::FullTemporaryFolder:
        return QStringLiteral("full-temporary-folder");
    }
    return {};
}

bool isChild(Role role)
{
    return qEnvironmentVariable(kRoleVariable) == roleName(role);
}

bool becomeUnprivileged()
{
    return ::setgroups(0, nullptr) == 0 && ::setresgid(kUnprivilegedId, kUnprivilegedId, kUnprivilegedId) == 0
           && ::setresuid(kUnprivilegedId, kUnprivilegedId, kUnprivilegedId) == 0;
}

// Takes the role in the child between fork and exec: system calls only.
// `mountPoint`: where a role with a small filesystem mounts it.
void takeRole(Role role, const char *mountPoint)
{
    bool taken = false;
    switch (role) {
    case Role::Unprivileged:
        taken = becomeUnprivileged();
        break;
    case Role::FileSizeLimit:
    case Role::UnprivilegedFileSizeLimit: {
        // Ignored, the signal lets the write fail with EFBIG instead of ending the process.
        const rlimit limit{kFileSizeLimit, kFileSizeLimit};
        taken = ::signal(SIGXFSZ, SIG_IGN) != SIG_ERR && ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
        // Any other user is unprivileged already.
        if (taken && role == Role::UnprivilegedFileSizeLimit && ::geteuid() == 0)
            taken = becomeUnprivileged();
        break;
    }
    case Role::FullDisk:
    case Role::FullTemporaryFolder:
        // A mount namespace of its own: the small filesystem vanishes with the child.
        taken = ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0
                && ::mount("tmpfs", mountPoint, "tmpfs", MS_NOSUID | MS_NODEV, kFullDiskOptions) == 0;
        break;
    }
    if (!taken)
        ::_exit(kRoleRefused);
}

// Runs the current test row again in a child process that takes `role`, and
// makes its outcome this row's: a failure, a skip or a hang of the child.
void runInChild(Role role)
{
    const bool mounts = role == Role::FullDisk || role == Role::FullTemporaryFolder;
    if (mounts && ::geteuid() != 0)
        QSKIP("a small full filesystem is mounted only as root");
    // The child's files stay in this folder, which this process removes
    // whatever the child left there.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    if ((role == Role::Unprivileged || role == Role::UnprivilegedFileSizeLimit) && ::geteuid() == 0)
        QVERIFY(::chown(QFile::encodeName(folder.path()).constData(), kUnprivilegedId, kUnprivilegedId) == 0);
    // The small filesystem: the folder itself, or a temporary folder within it.
    QString small;
    if (role == Role::FullDisk)
        small = folder.path();
    if (role == Role::FullTemporaryFolder) {
        small = folder.filePath(QStringLiteral("tmp"));
        QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("tmp")));
    }

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kRoleVariable), roleName(role));
    environment.insert(QString::fromLatin1(kFolderVariable), folder.path());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    if (role == Role::FullTemporaryFolder)
        environment.insert(QStringLiteral("TMPDIR"), small);
    else if (role != Role::FullDisk)
        environment.insert(QStringLiteral("TMPDIR"), folder.path());

    const QString row = QString::fromLatin1(QTest::currentTestFunction()) + QStringLiteral(":")
                        + QString::fromUtf8(QTest::currentDataTag());
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    const QByteArray mountPoint = QFile::encodeName(small);
    child.setChildProcessModifier([role, mountPoint] { takeRole(role, mountPoint.constData()); });
    child.start(QCoreApplication::applicationFilePath(), {row});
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
    const QString name = QStringLiteral("TestFileSaves::") + QString::fromLatin1(QTest::currentTestFunction())
                         + QStringLiteral("(") + QString::fromUtf8(QTest::currentDataTag()) + QStringLiteral(")");
    for (const QString &line : output.split(QLatin1Char('\n')))
        if (line.startsWith(QStringLiteral("SKIP   : ") + name))
            QSKIP(qPrintable(line));
    QVERIFY2(output.contains(QStringLiteral("PASS   : ") + name), qPrintable(output));
}

// Whether the current row's checks run in this process; otherwise the row has
// run in a child process that takes `role`, and its outcome was checked here.
bool runsHere(Role role)
{
    if (isChild(role))
        return true;
    if (role == Role::Unprivileged && ::geteuid() != 0)
        return true;
    runInChild(role);
    return false;
}

// ---- saves ------------------------------------------------------------------------

const QByteArray kOldBytes("old content\r\n");

// The small table the tests save, and what it becomes in each format.
const Rows kNewRows{{"new", ""}, {"", "数据"}};
QString savedText(const QString &format)
{
    return format == QStringLiteral("csv") ? QStringLiteral("new, \r\n ,数据\r\n") : QStringLiteral("0,0:new\n1,1:数据");
}

// A table whose file in every format is far larger than kFileSizeLimit and
// kFullDiskBytes, of texts that compress poorly.
Rows bigRows()
{
    std::mt19937 random(20240601);
    const QString digits = QStringLiteral("0123456789abcdef");
    Rows rows;
    for (int r = 0; r < 2000; ++r) {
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

struct SaveOutcome
{
    QList<dialogseam::MessageRequest> boxes;
    QStringList debugLines;
};

// Saves `rows` as a table through its method for `format`.
SaveOutcome save(const Rows &rows, const QString &format, const QString &path)
{
    BoxLog boxes;
    DebugCapture debug;
    qsizetype width = 0;
    for (const QStringList &row : rows)
        width = std::max(width, row.size());
    CleverTableWidget table(nullptr, int(rows.size()), int(width));
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c)
            if (!rows[r][c].isEmpty())
                put(table, r, c, rows[r][c]);
    table.get_max_content_pos();
    debug.lines.clear();
    (table.*filetest::formatMethods(format).save)(path);
    return {boxes.boxes, debug.lines};
}

// The boxes and debug lines, for the message of a failed check.
QString summary(const SaveOutcome &outcome)
{
    QStringList lines;
    for (const auto &box : outcome.boxes)
        lines << QStringLiteral("box ") + box.title + QStringLiteral(": ") + box.text;
    for (const QString &line : outcome.debugLines)
        lines << QStringLiteral("debug: ") + line;
    return lines.join(QLatin1Char('\n'));
}

bool succeeded(const SaveOutcome &outcome, const QString &path)
{
    return outcome.boxes.size() == 1 && outcome.boxes.first().icon == QMessageBox::Information
           && outcome.boxes.first().title == QStringLiteral("保存成功")
           && outcome.boxes.first().text == QStringLiteral("文件已保存至：") + path
           && outcome.debugLines == QStringList{QStringLiteral("Saved file: ") + path};
}

// The description of a failed save (its one error box, repeated by its one
// debug line); a null string when the save did anything else.
QString failure(const SaveOutcome &outcome)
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

// The system's text for an errno value, as this process words it.
QString reason(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

// Whether `outcome` is a failure that names the system's reason `code`.
bool failedFor(const SaveOutcome &outcome, int code)
{
    return failure(outcome).endsWith(QStringLiteral(": ") + reason(code));
}

// Every entry of a folder, hidden ones and dangling links included.
QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

// What an independent reader finds in a saved file: a CSV file's text as it
// is; a workbook's cells as "row,column:text" lines (python3-openpyxl for
// .xlsx, python3-xlrd for .xls).
const char *const kWorkbookReader = R"(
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

QString readBack(const QString &format, const QString &path, QString *error)
{
    if (format == QStringLiteral("csv")) {
        error->clear();
        return QString::fromUtf8(filetest::readFile(path));
    }
    return QString::fromUtf8(filetest::runPython(QString::fromLatin1(kWorkbookReader), {path, format}, error));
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

constexpr QFile::Permissions kReadOnly = QFile::ReadOwner | QFile::ReadUser | QFile::ReadGroup | QFile::ReadOther;
constexpr QFile::Permissions kReadOnlyFolder = kReadOnly | QFile::ExeOwner | QFile::ExeUser | QFile::ExeGroup
                                               | QFile::ExeOther;

void addFormatRows()
{
    QTest::addColumn<QString>("format");
    for (const char *format : {"csv", "xlsx", "xls"})
        QTest::newRow(format) << QString::fromLatin1(format);
}

} // namespace

Q_DECLARE_METATYPE(Role)

class TestFileSaves : public QObject
{
    Q_OBJECT

private slots:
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

    // A writable file in a folder the user may not write is written in place;
    // a new file cannot be made there.
    void readOnlyFolder_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<bool>("exists");
        for (const char *format : {"csv", "xlsx", "xls"}) {
            QTest::addRow("%s, file there", format) << QString::fromLatin1(format) << true;
            QTest::addRow("%s, new file", format) << QString::fromLatin1(format) << false;
        }
    }
    void readOnlyFolder()
    {
        QFETCH(QString, format);
        QFETCH(bool, exists);
        if (!runsHere(Role::Unprivileged))
            return;
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString file = dir.filePath(QStringLiteral("data.") + format);
        if (exists)
            QVERIFY(filetest::writeFile(file, kOldBytes));
        const QFile::Permissions fileMode = QFile::permissions(file);
        const ModeRestorer restorer(dir.path());
        QVERIFY(QFile::setPermissions(dir.path(), kReadOnlyFolder));
        QVERIFY2(::access(QFile::encodeName(dir.path()).constData(), W_OK) != 0,
                 "this user may write a read-only folder");

        const SaveOutcome outcome = save(kNewRows, format, file);
        if (exists) {
            QVERIFY2(succeeded(outcome, file), qPrintable(summary(outcome)));
            QString error;
            QCOMPARE(readBack(format, file, &error), savedText(format));
            QVERIFY2(error.isEmpty(), qPrintable(error));
            QCOMPARE(QFile::permissions(file), fileMode);
            QCOMPARE(entries(dir.path()), QStringList{QFileInfo(file).fileName()});
        } else {
            QVERIFY2(failedFor(outcome, EACCES), qPrintable(summary(outcome)));
            QVERIFY(entries(dir.path()).isEmpty());
        }
        // Nor is a staged copy left behind.
        QVERIFY(entries(QDir::tempPath()).filter(QStringLiteral(".data.") + format + QStringLiteral(".")).isEmpty());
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

    // ---- links ----------------------------------------------------------------------

    // chain.<format> -> link.<format> -> data/<file>: the file at the end is
    // written, the links stay links, also where that file is not there yet.
    void linksAreWrittenThrough_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<bool>("exists");
        for (const char *format : {"csv", "xlsx", "xls"}) {
            QTest::addRow("%s, chain to a file", format) << QString::fromLatin1(format) << true;
            QTest::addRow("%s, dangling chain", format) << QString::fromLatin1(format) << false;
        }
    }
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

    // ---- a disk that runs full ------------------------------------------------------------

    // Writes cut short by a file size limit. (An .xlsx save is left out: its
    // library's own temporary files meet the limit before the workbook; see
    // xlsxLibraryFilesCutShort.)
    void fileSizeLimitNamesTheReason_data()
    {
        QTest::addColumn<QString>("format");
        QTest::newRow("csv") << QStringLiteral("csv");
        QTest::newRow("xls") << QStringLiteral("xls");
    }
    void fileSizeLimitNamesTheReason()
    {
        QFETCH(QString, format);
        if (!runsHere(Role::FileSizeLimit))
            return;
        rlimit limit{};
        QVERIFY(::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur == kFileSizeLimit);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString file = dir.filePath(QStringLiteral("old.") + format);
        QVERIFY(filetest::writeFile(file, kOldBytes));

        const SaveOutcome outcome = save(bigRows(), format, file);
        QVERIFY2(failedFor(outcome, EFBIG), qPrintable(summary(outcome)));
        QCOMPARE(filetest::readFile(file), kOldBytes);
        QCOMPARE(entries(dir.path()), QStringList{QFileInfo(file).fileName()});
    }

    // A small filesystem that the save fills: the old file survives and the
    // box names the system's reason.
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

        const SaveOutcome outcome = save(bigRows(), format, file);
        QVERIFY2(failedFor(outcome, ENOSPC), qPrintable(summary(outcome)));
        QCOMPARE(filetest::readFile(file), kOldBytes);
        QCOMPARE(entries(folder), QStringList{QFileInfo(file).fileName()});
    }

    // ---- the .xlsx library's own temporary files ------------------------------------------

    // The library writes the workbook's parts to temporary files of its own in
    // the system's temporary folder and does not check those writes: cut
    // short, they would make a truncated workbook behind a save reported as
    // done. The workbook is read back before it replaces the target (or, in a
    // folder the user may not write, before it is copied into the target), so
    // the save fails and the old file stays as it was.
    void xlsxLibraryFilesCutShort_data()
    {
        QTest::addColumn<Role>("role");
        QTest::addColumn<bool>("exists");
        QTest::addColumn<bool>("readOnlyFolder");
        QTest::newRow("file size limit, file there") << Role::FileSizeLimit << true << false;
        QTest::newRow("file size limit, new file") << Role::FileSizeLimit << false << false;
        QTest::newRow("file size limit, read-only folder") << Role::UnprivilegedFileSizeLimit << true << true;
        QTest::newRow("full temporary folder, file there") << Role::FullTemporaryFolder << true << false;
        QTest::newRow("full temporary folder, new file") << Role::FullTemporaryFolder << false << false;
    }
    void xlsxLibraryFilesCutShort()
    {
        QFETCH(Role, role);
        QFETCH(bool, exists);
        QFETCH(bool, readOnlyFolder);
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

        const SaveOutcome outcome = save(bigRows(), QStringLiteral("xlsx"), file);
        QVERIFY2(failure(outcome).startsWith(QStringLiteral("the written workbook does not read back: ")),
                 qPrintable(summary(outcome)));
        if (exists)
            QCOMPARE(filetest::readFile(file), kOldBytes);
        QCOMPARE(entries(folder), exists ? QStringList{QFileInfo(file).fileName()} : QStringList());
        // Nor is a staged workbook left behind.
        QVERIFY(entries(QDir::tempPath()).filter(QStringLiteral(".old.xlsx.")).isEmpty());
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

    // The .xlsx library's failed write names the system's reason, not its zip error.
    void xlsxWriterNamesTheReason()
    {
        const QString device = QStringLiteral("/dev/full");
        if (!QFileInfo(device).isWritable())
            QSKIP("no writable /dev/full here");
        QString description;
        try {
            xlsxfile::writeXlsx(kNewRows, device); // opened and written, never replaced
        } catch (const tablefile::FileError &error) {
            description = QString::fromUtf8(error.what());
        }
        QCOMPARE(description, QStringLiteral("cannot save the workbook: ") + reason(ENOSPC));
    }
};

QTEST_MAIN(TestFileSaves)
#include "test_file_saves.moc"
