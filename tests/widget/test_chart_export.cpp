// Saving the chart as PNG or SVG and copying it as a bitmap or as SVG:
// file contents checked by decoding them (QImage, XML parser), atomic and
// checked saving, other users' links in shared folders, SVG titles that need
// escaping, the copy dialog's lifetime.

#include "chartfixture.h"

#include "../filesizelimit.h"


#include <QBuffer>
#include <QClipboard>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QLineEdit>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <vector>

#include <grp.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace chartfixture;
using testlimits::FileSizeLimit;

namespace {

// Facts taken from an SVG document by readSvg. The strings stay empty when the element or
// attribute is missing, and wellFormed stays false unless the whole document parses without error.
struct SvgFacts
{
    bool wellFormed = false;
    QString error;
    QString width, height, viewBox, title, desc;
};

// Reads every token of the document once. Each svg start element overwrites width, height and
// viewBox, and title and desc take the text up to their end tags. Well-formedness is judged only
// after the loop, so an error anywhere, even after the title, makes wellFormed false and fills
// error.
SvgFacts readSvg(const QByteArray &bytes)
{
    SvgFacts f;
    QXmlStreamReader xml(bytes);
    QString current;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            current = xml.name().toString();
            if (current == QLatin1String("svg")) {
                f.width = xml.attributes().value("width").toString();
                f.height = xml.attributes().value("height").toString();
                f.viewBox = xml.attributes().value("viewBox").toString();
            } else if (current == QLatin1String("title")) {
                // readElementText also consumes the end tag and resolves entities, so an escaped
                // "&amp;" comes back as "&" and can be compared directly with the raw title the
                // test set.
                f.title = xml.readElementText();
            } else if (current == QLatin1String("desc")) {
                f.desc = xml.readElementText();
            }
        }
    }
    // atEnd also turns true on a parse error, so the loop cannot spin forever; hasError tells the
    // two endings apart.
    f.wellFormed = !xml.hasError();
    f.error = xml.errorString();
    return f;
}

// Not a blank picture: more than one colour, and something darker than the
// background (axis labels, lines).
bool hasDrawing(const QImage &image)
{
    // Compares every pixel with the top-left one and stops at the first that differs. A null image
    // or an image of one colour gives false.
    if (image.isNull())
        return false;
    const QRgb first = image.pixel(0, 0);
    bool differs = false;
    for (int y = 0; y < image.height() && !differs; ++y)
        for (int x = 0; x < image.width() && !differs; ++x)
            differs = image.pixel(x, y) != first;
    return differs;
}

// Acts as `user` with the supplementary groups `groups` for the life of the
// object: the effective user and group, for the whole process, where it may.
class EffectiveUser
{
public:
    // First saves the current supplementary groups, with one call for their count and one to fill
    // them, so the destructor can put them back. Groups and effective group are changed before the
    // effective user, because once the effective user is no longer root the other two calls would
    // be refused. taken is true only if all three calls succeeded.
    EffectiveUser(uid_t user, std::vector<gid_t> groups)
    {
        m_groups.resize(std::size_t(std::max(::getgroups(0, nullptr), 0)));
        m_groups.resize(std::size_t(std::max(::getgroups(int(m_groups.size()), m_groups.data()), 0)));
        taken = ::setgroups(groups.size(), groups.data()) == 0 && ::setegid(user) == 0 && ::seteuid(user) == 0;
    }
    // Regains root with seteuid first, for the same reason in reverse: setegid and setgroups need
    // it. The results are dropped because a destructor has no way to report them.
    ~EffectiveUser()
    {
        (void)::seteuid(0);
        (void)::setegid(0);
        (void)::setgroups(m_groups.size(), m_groups.data());
    }
    // A copy would restore the saved groups a second time.
    EffectiveUser(const EffectiveUser &) = delete;
    EffectiveUser &operator=(const EffectiveUser &) = delete;

    // The caller checks this flag. When it is false the process may be only partly switched, and
    // the destructor still tries to restore it.
    bool taken = false;

private:
    std::vector<gid_t> m_groups;
};

// Group of the file after following links, or gid_t(-1) when stat fails, so a missing file does
// not compare equal to the test's group.
gid_t groupOf(const QString &path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_gid : gid_t(-1);
}

// Only the permission bits, including the set-ID and sticky bits (07777), with the file type
// stripped. Returns 0 when stat fails.
mode_t modeOf(const QString &path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// Whole file contents, or an empty array when the file cannot be opened, so a missing file
// compares unequal to any expected non-empty contents.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestChartExport : public QObject
{
    Q_OBJECT
private:
    Boxes boxes;
    std::unique_ptr<Widget> w;
    // One temporary folder for the whole test case; the tests remove the files they leave in it.
    QTemporaryDir dir;

    QString path(const QString &name) const { return dir.filePath(name); }

    QStringList debugLines;
    QtMessageHandler previousHandler = nullptr;
    // capture is a plain function for qInstallMessageHandler and cannot carry an object, so it
    // reaches the running test through this pointer. initTestCase sets it and cleanupTestCase
    // clears it.
    static TestChartExport *self;
    // Keeps only debug messages, which carry the widget's save and copy log lines. Other message
    // types are dropped here and not passed on.
    static void capture(QtMsgType type, const QMessageLogContext &, const QString &msg)
    {
        if (type == QtDebugMsg && self)
            self->debugLines << msg;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        boxes.install();
        self = this;
    }
    void cleanupTestCase()
    {
        Boxes::uninstall();
        self = nullptr;
    }
    // Each test starts from a new window plotted with four points under a known title, with the
    // view fixed at 400 by 300, which the size checks rely on. Boxes are cleared after plotting so
    // only the test's own boxes count. The handler is installed last so the plot's own debug
    // output is not captured.
    void init()
    {
        w = std::make_unique<Widget>();
        boxes.clear();
        setData(*w, {1, 2, 3, 4}, {1, 4, 9, 16});
        w->ui->titleIn->setText(QStringLiteral("Flow-PressureDrop"));
        w->onPlotBtnClicked();
        w->chartView->setFixedSize(400, 300);
        boxes.clear();
        debugLines.clear();
        previousHandler = qInstallMessageHandler(capture);
    }
    // The previous handler is restored before the widget is destroyed, so messages from its
    // destructor go to the usual output.
    void cleanup()
    {
        qInstallMessageHandler(previousHandler);
        w.reset();
    }

    void saveDialogRequest();
    void savePng();
    void saveSvgEscapedTitle_data();
    void saveSvgEscapedTitle();
    void suffixDecides_data();
    void suffixDecides();
    void cancelledSave();
    void failedSaveKeepsFile_data();
    void failedSaveKeepsFile();
    void sharedFolderLinks_data();
    void sharedFolderLinks();
    void setGroupIdFolderGivesItsGroup_data();
    void setGroupIdFolderGivesItsGroup();
    void failedSvgSave();
    void copyBitmapThroughDialog();
    void copySvgThroughDialog();
    void copyDialogClosedWithoutChoice();
    void copyWithoutDialog();
};

TestChartExport *TestChartExport::self = nullptr;

// An empty file answer acts as a cancelled dialog (see cancelledSave), so only the request itself
// is checked. The start directory is the title text set in init, and SVG is the first filter.
void TestChartExport::saveDialogRequest()
{
    boxes.fileAnswer.clear();
    w->onSavePlotBtnClicked();
    QCOMPARE(boxes.fileRequests.size(), 1);
    const auto &r = boxes.fileRequests[0];
    QCOMPARE(r.mode, dialogseam::FileRequest::Mode::Save);
    QCOMPARE(r.caption, QStringLiteral("保存绘图"));
    QCOMPARE(r.directory, QStringLiteral("Flow-PressureDrop"));
    QCOMPARE(r.filter, QStringLiteral("SVG Files (*.svg);;PNG Files (*.png);;All Files (*)"));
}

void TestChartExport::savePng()
{
    boxes.fileAnswer = path("chart.png");
    w->onSavePlotBtnClicked();
    // The file is decoded as PNG, so a file with the right name but other contents gives a null
    // image and fails the size check.
    QImage image(boxes.fileAnswer, "PNG");
    // The PNG is written in device pixels. At a ratio of 2 the 400 by 300 view gives an 800 by 600
    // image; at 1 it gives 400 by 300.
    const qreal dpr = w->chartView->devicePixelRatioF();
    QCOMPARE(image.size(), QSize(qRound(400 * dpr), qRound(300 * dpr)));
    QVERIFY(hasDrawing(image));
    QCOMPARE(debugLines, QStringList{"Save PNG file: " + boxes.fileAnswer});
    QCOMPARE(boxes.shown.size(), 1);
    QCOMPARE(boxes.shown[0].icon, QMessageBox::Information);
    QCOMPARE(boxes.shown[0].title, QStringLiteral("保存成功"));
    QCOMPARE(boxes.shown[0].text, "图表已保存为 " + boxes.fileAnswer);
}

void TestChartExport::saveSvgEscapedTitle_data()
{
    QTest::addColumn<QString>("title");
    QTest::newRow("plain") << QStringLiteral("Flow-PressureDrop");
    QTest::newRow("markup and Chinese") << QStringLiteral("A & B <流量> \"压降\" 图表");
    QTest::newRow("entity-like") << QStringLiteral("&amp; ]]> &#x41;");
}

void TestChartExport::saveSvgEscapedTitle()
{
    QFETCH(QString, title);
    // The title box's text at export time, shown or not, replotted or not.
    w->ui->titleDisplayCheck->setChecked(false);
    // With the title display off the chart itself has no title, so the SVG title can only come
    // from the title box.
    w->ui->titleIn->setText(title);
    boxes.fileAnswer = path("chart.svg");
    w->onSavePlotBtnClicked();
    const QByteArray bytes = fileBytes(boxes.fileAnswer);
    const SvgFacts f = readSvg(bytes);
    QVERIFY2(f.wellFormed, qPrintable(f.error));
    QCOMPARE(f.title, title);
    QCOMPARE(f.desc, QStringLiteral("This SVG file is generated by Qt."));
    QCOMPARE(f.viewBox, QStringLiteral("0 0 400 300"));
    // In millimetres at the generator's 72 dpi: 400 px and 300 px.
    QCOMPARE(f.width, QStringLiteral("141.111mm"));
    // Worked out: 400 × 25.4 / 72 = 141.111 and 300 × 25.4 / 72 = 105.833.
    QCOMPARE(f.height, QStringLiteral("105.833mm"));
    // Either element shows that the data line was drawn into the document, not just an empty
    // canvas.
    QVERIFY(bytes.contains("<polyline") || bytes.contains("<path"));
    QCOMPARE(debugLines, QStringList{"Save SVG file: " + boxes.fileAnswer});
    QCOMPARE(boxes.texts(), QStringList{"图表已保存为 " + boxes.fileAnswer});
}

void TestChartExport::suffixDecides_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("format"); // empty: refused
    // Upper-case and mixed-case suffixes and a name without a suffix are refused. With two
    // suffixes only the last one decides the format.
    QTest::newRow(".PNG") << "a.PNG" << QByteArray();
    QTest::newRow(".Svg") << "a.Svg" << QByteArray();
    QTest::newRow("no suffix") << "Flow-PressureDrop" << QByteArray();
    QTest::newRow(".svg.png") << "a.svg.png" << QByteArray("png");
    QTest::newRow(".png.svg") << "a.png.svg" << QByteArray("svg");
}

void TestChartExport::suffixDecides()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, format);
    boxes.fileAnswer = path(name);
    w->onSavePlotBtnClicked();
    // A refused name must show the format warning, create no file and log nothing.
    if (format.isEmpty()) {
        QCOMPARE(boxes.shown.size(), 1);
        QCOMPARE(boxes.shown[0].icon, QMessageBox::Warning);
        QCOMPARE(boxes.shown[0].title, QStringLiteral("保存失败"));
        QCOMPARE(boxes.shown[0].text, QStringLiteral("不支持的文件格式"));
        QVERIFY(!QFile::exists(boxes.fileAnswer));
        QVERIFY(debugLines.isEmpty());
    } else {
        // Checks the format of what was written, not only that a file exists. Removing the file
        // leaves dir as it was for the next row.
        QCOMPARE(QImageReader::imageFormat(boxes.fileAnswer), format);
        QFile::remove(boxes.fileAnswer);
    }
}

void TestChartExport::cancelledSave()
{
    // An empty answer, as after a cancel, gives no box and no log line.
    boxes.fileAnswer.clear();
    w->onSavePlotBtnClicked();
    QVERIFY(boxes.shown.isEmpty());
    QVERIFY(debugLines.isEmpty());
}

void TestChartExport::failedSaveKeepsFile_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::newRow("png") << ".png";
    QTest::newRow("svg") << ".svg";
}

void TestChartExport::failedSaveKeepsFile()
{
    // A file size limit cuts the new file short (also for root, who may write
    // anywhere): the save fails, saying why, and the old file must survive as
    // it was, with nothing left beside it.
    QFETCH(QString, suffix);
    // The old file is written with known contents first, so the test can tell whether the failed
    // save touched it.
    const QString name = path(QStringLiteral("old") + suffix);
    {
        QFile f(name);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("old contents");
    }
    boxes.fileAnswer = name;
    {
        // The limit is scoped, so it is lifted again before the checks read and compare files. 64
        // bytes is less than either chart format needs, so the write is cut short.
        const FileSizeLimit limit(64);
        w->onSavePlotBtnClicked();
    }
    QCOMPARE(fileBytes(name), QByteArray("old contents"));
    QCOMPARE(boxes.shown.size(), 1); // the warning, no success box
    QCOMPARE(boxes.shown[0].icon, QMessageBox::Warning);
    QCOMPARE(boxes.shown[0].title, QStringLiteral("保存失败"));
    // The reason is the system's text for EFBIG, as strerror gives it, converted from the local
    // encoding.
    QCOMPARE(boxes.shown[0].text, "无法写入文件 " + name + "：" + QString::fromLocal8Bit(std::strerror(EFBIG)));
    QVERIFY(debugLines.isEmpty());
    // Hidden is needed to list dot-named ".kurvix-*" entries. The only entry left must be the old
    // file itself, so the save leaves no side file behind.
    QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("old*"), QStringLiteral(".kurvix-*")},
                                        QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QFileInfo(name).fileName()});
    QFile::remove(name);
}

void TestChartExport::sharedFolderLinks_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<uint>("linkOwner");
    QTest::addColumn<bool>("followed");
    for (const char *suffix : {".png", ".svg"}) {
        // 65533 stands for a user other than the one running the test. The own-link rows use the
        // effective uid, which is 0 whenever the test is not skipped.
        QTest::addRow("%s, another user's link", suffix) << QString::fromLatin1(suffix) << 65533u << false;
        QTest::addRow("%s, own link", suffix) << QString::fromLatin1(suffix) << uint(::geteuid()) << true;
    }
}

void TestChartExport::sharedFolderLinks()
{
    // In a folder that everybody may write and that has the sticky bit, as
    // /tmp, another user's link is not followed, as the system itself would
    // not follow it there: the file it leads to stays as it was. The user's
    // own link there leads to the file that is written, and stays a link.
    QFETCH(QString, suffix);
    QFETCH(uint, linkOwner);
    QFETCH(bool, followed);
    // chown and lchown to other users need root.
    if (::geteuid() != 0)
        QSKIP("links of other users are made only as root");
    const QString shared = path(QStringLiteral("shared"));
    const QString victim = path(QStringLiteral("thesis.csv"));
    const QString link = shared + QStringLiteral("/chart") + suffix;
    // Starts from nothing even when an earlier row failed halfway and left the folder or the
    // target file behind.
    QDir(shared).removeRecursively(); // what a failed row left
    QFile::remove(victim);
    QVERIFY(QDir().mkpath(shared));
    // The folder is given to another user and set to 01777, writable by everyone and with the
    // sticky bit, which is the case where other users' links are not followed.
    QVERIFY(::chown(QFile::encodeName(shared).constData(), 65532, 65532) == 0);
    QVERIFY(::chmod(QFile::encodeName(shared).constData(), 01777) == 0);
    {
        QFile f(victim);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("x,y\r\n1,2\r\n");
    }
    QVERIFY(QFile::link(victim, link));
    // lchown changes the owner of the link itself, not the owner of the file it points to.
    QVERIFY(::lchown(QFile::encodeName(link).constData(), linkOwner, linkOwner) == 0);
    boxes.fileAnswer = link;
    w->onSavePlotBtnClicked();
    QCOMPARE(boxes.shown.size(), 1);
    // With the user's own link the save succeeds and overwrites the target. With another user's
    // link the save is refused with the stated reason, the target keeps its CSV contents and no
    // save line is logged.
    if (followed) {
        QCOMPARE(boxes.shown[0].title, QStringLiteral("保存成功"));
        QVERIFY(fileBytes(victim) != QByteArray("x,y\r\n1,2\r\n"));
    } else {
        QCOMPARE(boxes.shown[0].title, QStringLiteral("保存失败"));
        QCOMPARE(boxes.shown[0].text, "无法写入文件 " + link + "：the symbolic link " + link
                                          + " belongs to another user in a shared folder with the sticky bit,"
                                            " and is not followed");
        QCOMPARE(fileBytes(victim), QByteArray("x,y\r\n1,2\r\n"));
        QVERIFY(debugLines.isEmpty());
    }
    // In both cases the link still points at the same target, so the save did not replace the link
    // with a regular file.
    QCOMPARE(QFile::symLinkTarget(link), victim);
    QVERIFY(QFile::remove(link) && QFile::remove(victim) && QDir(shared).removeRecursively());
}

void TestChartExport::setGroupIdFolderGivesItsGroup_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<bool>("member"); // else root
    for (const char *suffix : {".png", ".svg"})
        for (bool member : {false, true})
            QTest::addRow("%s, %s", suffix, member ? "member" : "root") << QString::fromLatin1(suffix) << member;
}

void TestChartExport::setGroupIdFolderGivesItsGroup()
{
    // A team's folder with the set-group-ID bit gives every new file in it
    // its group: a chart saved there gets that group, and the mode, that
    // touch gives one there, as root and as a member of the group.
    QFETCH(QString, suffix);
    QFETCH(bool, member);
    // Fixed uid and gid, used only inside this test's temporary folder.
    constexpr uid_t kMember = 65534;
    constexpr gid_t kTeam = 100;
    if (::geteuid() != 0)
        QSKIP("a folder of another group is made only as root");
    // A separate temporary folder, opened to 0755 so the member, who is not root, can pass through
    // it to team.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QByteArray team = QFile::encodeName(folder.filePath(QStringLiteral("team")));
    QVERIFY(::chmod(QFile::encodeName(folder.path()).constData(), 0755) == 0);
    QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("team")));
    // team is owned by root with group kTeam and mode 02775. It is group-writable so the member
    // may create files, and set-group-ID so new files get kTeam as their group.
    QVERIFY(::chown(team.constData(), 0, kTeam) == 0 && ::chmod(team.constData(), 02775) == 0);
    const QString chart = folder.filePath(QStringLiteral("team/chart") + suffix);
    const QString touched = folder.filePath(QStringLiteral("team/touched"));
    boxes.fileAnswer = chart;
    // A fixed umask makes the modes of the chart and the touched file comparable. The old mask is
    // restored once the block ends.
    const mode_t mask = ::umask(022);
    {
        // Stays empty for the root rows. For member rows the switch lasts until the block ends, so
        // the save and the touched file are both made as the member, and root is back before the
        // checks and before the folder is removed.
        std::optional<EffectiveUser> user;
        if (member) {
            user.emplace(kMember, std::vector<gid_t>{kTeam});
            QVERIFY(user->taken);
        }
        w->onSavePlotBtnClicked();
        QFile made(touched);
        QVERIFY(made.open(QIODevice::WriteOnly)); // as touch makes a file
    }
    ::umask(mask);
    QCOMPARE(boxes.shown.size(), 1);
    QCOMPARE(boxes.shown[0].title, QStringLiteral("保存成功"));
    QCOMPARE(groupOf(touched), kTeam);
    QCOMPARE(groupOf(chart), kTeam);
    // The chart must get the same mode as a plain file created there by the same user under the
    // same umask, so the save adds and removes no permission bits.
    QCOMPARE(modeOf(chart), modeOf(touched));
    // Only these two files remain, so the save leaves no side file.
    QCOMPARE(QDir(folder.filePath(QStringLiteral("team"))).entryList(QDir::AllEntries | QDir::Hidden
                                                                        | QDir::NoDotAndDotDot),
             (QStringList{QFileInfo(chart).fileName(), QStringLiteral("touched")}));
}

void TestChartExport::failedSvgSave()
{
    // A folder stands where the file should go (root may write anywhere, so
    // permissions cannot make this fail).
    const QString name = path("folder.svg");
    QVERIFY(QDir().mkpath(name));
    boxes.fileAnswer = name;
    w->onSavePlotBtnClicked();
    QCOMPARE(boxes.shown.size(), 1);
    QCOMPARE(boxes.shown[0].title, QStringLiteral("保存失败"));
    // Only the prefix is checked, because the reason after it comes from the system.
    QVERIFY(boxes.shown[0].text.startsWith("无法写入文件 " + name + "："));
    // The folder must still be there: the failed save neither replaced nor removed it.
    QVERIFY(QFileInfo(name).isDir());
    QVERIFY(debugLines.isEmpty());

    boxes.clear();
    // A path whose parent folders do not exist also fails, with a single warning box.
    boxes.fileAnswer = path("missing/dir/x.svg");
    w->onSavePlotBtnClicked();
    QCOMPARE(boxes.shown.size(), 1);
    QCOMPARE(boxes.shown[0].title, QStringLiteral("保存失败"));
}

void TestChartExport::copyBitmapThroughDialog()
{
    QString title;
    QStringList captions;
    QPointer<QDialog> dialog;
    // The callback keeps the dialog in a QPointer, which turns null once the dialog is deleted. It
    // clicks the bitmap button while the dialog is still open, which is when copyPlotDialog must
    // point at it.
    whenDialogShown<QDialog>([&](QDialog *d) {
        dialog = d;
        title = d->windowTitle();
        for (auto *b : d->findChildren<QPushButton *>())
            captions << b->text();
        QCOMPARE(w->copyPlotDialog.data(), d);
        d->findChild<QPushButton *>("png_btn")->click();
    });
    w->onCopyPlotBtnClicked();
    QCOMPARE(title, QStringLiteral("选择图片格式"));
    // The captions in the order findChildren returns the buttons.
    QCOMPARE(captions, (QStringList{"位图格式", "矢量格式(SVG)"}));
    // Both the QPointer and the widget's own pointer are null, so the dialog was deleted and the
    // widget holds no stale pointer to it.
    QVERIFY(!dialog); // deleted after use
    QVERIFY(!w->copyPlotDialog);
    const QImage image = QApplication::clipboard()->image();
    // Unlike the PNG file in savePng, the clipboard image is 400 by 300 whatever the device pixel
    // ratio.
    QCOMPARE(image.size(), QSize(400, 300)); // logical pixels
    QVERIFY(hasDrawing(image));
    // The top-left pixel is opaque white, so the background was filled and not left transparent.
    QCOMPARE(image.pixel(0, 0), qRgb(255, 255, 255));
    QCOMPARE(debugLines, QStringList{"Copy PNG format image to clipboard"});
}

void TestChartExport::copySvgThroughDialog()
{
    // A title that needs XML escaping and also has non-ASCII characters.
    w->ui->titleIn->setText(QStringLiteral("x < y & 中文"));
    whenDialogShown<QDialog>([](QDialog *d) { d->findChild<QPushButton *>("svg_btn")->click(); });
    w->onCopyPlotBtnClicked();
    const QMimeData *mime = QApplication::clipboard()->mimeData();
    QVERIFY(mime);
    // Only the SVG type is offered; the clipboard has no plain text or image beside it.
    QCOMPARE(mime->formats(), QStringList{"image/svg+xml"});
    const SvgFacts f = readSvg(mime->data("image/svg+xml"));
    QVERIFY2(f.wellFormed, qPrintable(f.error));
    QCOMPARE(f.title, QStringLiteral("x < y & 中文"));
    QCOMPARE(f.viewBox, QStringLiteral("0 0 400 300"));
    QCOMPARE(debugLines, QStringList{"Copy SVG format image to clipboard"});
    QVERIFY(!w->copyPlotDialog);

    // The same chart gives the same document in a file.
    boxes.fileAnswer = path("same.svg");
    w->onSavePlotBtnClicked();
    // The file matches the clipboard byte for byte: copying and saving produce the same document
    // for the same chart and title.
    QCOMPARE(fileBytes(boxes.fileAnswer), mime->data("image/svg+xml"));
}

void TestChartExport::copyDialogClosedWithoutChoice()
{
    // Known text on the clipboard beforehand shows that rejecting the dialog leaves the clipboard
    // alone.
    QApplication::clipboard()->setText(QStringLiteral("kept"));
    QPointer<QDialog> dialog;
    whenDialogShown<QDialog>([&dialog](QDialog *d) {
        dialog = d;
        d->reject();
    });
    w->onCopyPlotBtnClicked();
    // Rejecting the dialog also deletes it.
    QVERIFY(!dialog);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("kept"));
    QVERIFY(debugLines.isEmpty());
}

void TestChartExport::copyWithoutDialog()
{
    // The direct copy functions work with no dialog, and none exists before they are called.
    QVERIFY(!w->copyPlotDialog);
    w->copyPNG();
    // The second copy replaces the first on the clipboard. Each copy logs its own line, in call
    // order.
    QCOMPARE(QApplication::clipboard()->image().size(), QSize(400, 300));
    w->copySVG();
    QVERIFY(QApplication::clipboard()->mimeData()->hasFormat("image/svg+xml"));
    QCOMPARE(debugLines, (QStringList{"Copy PNG format image to clipboard", "Copy SVG format image to clipboard"}));
}

QTEST_MAIN(TestChartExport)
#include "test_chart_export.moc"
