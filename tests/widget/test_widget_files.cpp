// The main window's data file buttons over the real loaders and savers: a load
// while a cell is linked to the input line and an editor is open, and files
// saved from the input table loading back.
#include "widget/widget.h"
#include "widget/widget_form.h"

#include "windowfixture.h"

#include "sheetgrid/clevertablewidget.h"
#include "sheetgrid/tablelimits.h"
#include "sheetgrid/xlswriter.h"
#include "sheetgriditem/clevertablewidgetitem.h"
#include "tests/sheetgrid/filefixture.h"
#include "tests/sheetgrid/zipfixture.h"
#include "../showactive.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using filetest::cell;
using filetest::writeFile;
using windowtest::DebugLines;
using windowtest::SeamRecorder;

namespace {

// A file of the format `suffix` whose B2 holds `text` and A1 "x".
QByteArray fileWithText(const QString &suffix, const QString &text)
{
    if (suffix == u"csv")
        return "x\r\n," + text.toUtf8() + "\r\n";
    if (suffix == u"xls")
        return xls::writeBook({{QStringLiteral("x")}, {QString(), text}});
    return ziptest::zip(ziptest::workbookEntries("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>x</t></is></c>"
                                                 "</row><row r=\"2\"><c r=\"B2\" t=\"inlineStr\"><is><t>"
                                                 + text.toUtf8() + "</t></is></c></row>"));
}

QLineEdit *openEditor(CleverTableWidget *table)
{
    for (QLineEdit *edit : table->viewport()->findChildren<QLineEdit *>()) {
        if (edit->isVisible())
            return edit;
    }
    return nullptr;
}

} // namespace

class TestWidgetFiles : public QObject
{
    Q_OBJECT

    std::unique_ptr<SeamRecorder> seam;
    std::unique_ptr<Widget> w;
    QTemporaryDir dir;
    CleverTableWidget *table() const { return w->ui->inputTable; }

    // Shows the window, clicks A1 and double-clicks it as a user does; the
    // in-place editor that opens, or null.
    QLineEdit *editA1()
    {
        if (!testdisplay::showActive(w.get()))
            return nullptr;
        w->ui->tabWidget->setCurrentIndex(0);
        const QPoint a1 = table()->visualRect(table()->model()->index(0, 0)).center();
        QTest::mouseClick(table()->viewport(), Qt::LeftButton, Qt::NoModifier, a1);
        QTest::mouseDClick(table()->viewport(), Qt::LeftButton, Qt::NoModifier, a1);
        if (!QTest::qWaitFor([this] { return openEditor(table()) != nullptr; }))
            return nullptr;
        return openEditor(table());
    }

private slots:
    void init()
    {
        QVERIFY(dir.isValid());
        windowtest::openWindow(seam, w);
    }
    void cleanup() { windowtest::closeWindow(seam, w); }

    void loadWhileLinkedAndEditing()
    {
        // A double click on A1 links the input line to it and opens an in-place
        // editor there, in which the user types.
        QVERIFY(editA1() != nullptr);
        QCOMPARE(w->link_row, std::optional<int>(0));
        QCOMPARE(w->link_col, std::optional<int>(0));
        QTest::keyClicks(openEditor(table()), QStringLiteral("99"));

        const QString file = dir.filePath(QStringLiteral("linked.csv"));
        QVERIFY(writeFile(file, "x,y\r\n1,10\r\n2,20\r\n3,30\r\n"));
        QSignalSpy contents(table(), &CleverTableWidget::ContentsChangeSignal);
        DebugLines log;
        seam->fileAnswers = {file};
        QTest::mouseClick(w->ui->loadBtn, Qt::LeftButton);
        QVERIFY(seam->messages.isEmpty());
        QVERIFY(log.contains(QStringLiteral("Loaded file: ") + file));
        // The slot's own extent request, then one announcement for the whole load.
        QCOMPARE(contents.size(), 2);
        QCOMPARE(contents.last(), (QList<QVariant>{3, 1}));
        QCOMPARE(w->ui->xDataBox->count(), 2);

        // The editor went without writing into the loaded table.
        QTRY_VERIFY(openEditor(table()) == nullptr);
        QTest::qWait(150); // past the relay delay of a finished edit
        QCOMPARE(cell(*table(), 0, 0), QStringLiteral("x"));

        // The load cleared the selection: the input line let go of the cell
        // without writing into it, and shows nothing.
        QVERIFY(!w->link_row.has_value());
        QVERIFY(w->link_item() == nullptr);
        QCOMPARE(w->ui->inputEdit->toPlainText(), QString());
        QCOMPARE(cell(*table(), 0, 0), QStringLiteral("x"));
        // Selecting a cell links the loaded item; typing writes into it.
        table()->setCurrentCell(2, 1);
        QCOMPARE(w->link_item(), table()->item(2, 1));
        QCOMPARE(w->ui->inputEdit->toPlainText(), QStringLiteral("20"));
        w->ui->inputEdit->setPlainText(QStringLiteral("21"));
        QCOMPARE(cell(*table(), 2, 1), QStringLiteral("21"));

        // The data lists are taken again only on request.
        w->onRefreshBtnClicked();
        QCOMPARE(w->xList, (std::vector<double>{1.0, 2.0, 3.0}));
        QCOMPARE(w->yList, (std::vector<double>{10.0, 21.0, 30.0}));
    }

    // An in-place edit finished with Return, then at once a load or a paste
    // over the edited cell: the edit's relay to the input line comes after the
    // command and must not write the older text over what the command put there.
    void finishedEditThenCommand_data()
    {
        QTest::addColumn<bool>("load");
        QTest::newRow("load") << true;
        QTest::newRow("paste") << false;
    }
    void finishedEditThenCommand()
    {
        QFETCH(bool, load);
        QLineEdit *editor = editA1();
        QVERIFY(editor != nullptr);
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("99"));
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents(); // the editor commits and closes

        if (load) {
            const QString file = dir.filePath(QStringLiteral("after_edit.csv"));
            QVERIFY(writeFile(file, "loaded,y\r\n1,10\r\n"));
            seam->fileAnswers = {file};
            QTest::mouseClick(w->ui->loadBtn, Qt::LeftButton);
        } else {
            QApplication::clipboard()->setText(QStringLiteral("pasted\t2"));
            table()->setCurrentCell(0, 0);
            table()->paste_selection();
        }
        const QString expected = load ? QStringLiteral("loaded") : QStringLiteral("pasted");
        QCOMPARE(cell(*table(), 0, 0), expected);
        QTest::qWait(250); // past the relay delay of the finished edit
        QCOMPARE(cell(*table(), 0, 0), expected);
    }

    // The longest text a cell may hold links to the input line like any other;
    // a longer one never gets into the table.
    void longestCellLinksToTheInputLine_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::newRow("csv") << "csv";
        QTest::newRow("xlsx") << "xlsx";
        QTest::newRow("xls") << "xls";
    }

    void longestCellLinksToTheInputLine()
    {
        QFETCH(QString, suffix);
        QVERIFY(testdisplay::showActive(w.get()));
        w->ui->tabWidget->setCurrentIndex(0);
        // Words, Chinese and one unbroken run.
        const QString longest = QStringLiteral("数据 word ").repeated(4000).left(int(sheetgrid::kMaxCellTextUnits) / 2)
                                + QString(int(sheetgrid::kMaxCellTextUnits) - int(sheetgrid::kMaxCellTextUnits) / 2, u'x');
        QCOMPARE(longest.size(), sheetgrid::kMaxCellTextUnits);
        const QString file = dir.filePath(QStringLiteral("longest.") + suffix);
        QVERIFY(writeFile(file, fileWithText(suffix, longest)));
        seam->fileAnswers = {file};
        QTest::mouseClick(w->ui->loadBtn, Qt::LeftButton);
        QVERIFY(seam->messages.isEmpty());
        QVERIFY(cell(*table(), 1, 1) == longest);

        const QPoint b2 = table()->visualRect(table()->model()->index(1, 1)).center();
        QTest::mouseClick(table()->viewport(), Qt::LeftButton, Qt::NoModifier, b2);
        QCOMPARE(w->link_row, std::optional<int>(1));
        QCOMPARE(w->link_col, std::optional<int>(1));
        QVERIFY(w->ui->inputEdit->toPlainText() == longest);
        w->ui->inputEdit->repaint(); // laid out and drawn
        QTest::qWait(50);
        QVERIFY(cell(*table(), 1, 1) == longest);

        // One character more is refused: the table and the linked cell stay.
        if (suffix == u"xls")
            return; // the .xls writer refuses such a text itself
        const QString longer = longest + QStringLiteral("x");
        QVERIFY(writeFile(file, fileWithText(suffix, longer)));
        seam->fileAnswers = {file};
        QTest::mouseClick(w->ui->loadBtn, Qt::LeftButton);
        QCOMPARE(seam->messages.size(), 1);
        QCOMPARE(seam->messages.first().request.title, QStringLiteral("加载错误"));
        QVERIFY2(seam->messages.first().request.text.contains(QStringLiteral("32767")),
                 qPrintable(seam->messages.first().request.text));
        QVERIFY(cell(*table(), 1, 1) == longest);
        QCOMPARE(cell(*table(), 0, 0), QStringLiteral("x"));
        QVERIFY(w->ui->inputEdit->toPlainText() == longest);
    }

    // Also under long names: 250 bytes of letters, and 82 Chinese characters
    // (246 bytes in UTF-8) with the suffix.
    void savedFilesLoadBack_data()
    {
        QTest::addColumn<QString>("name");
        for (const char *format : {"csv", "xlsx", "xls"}) {
            const QString suffix = QString::fromLatin1(format);
            QTest::newRow(format) << QStringLiteral("sample.") + suffix;
            const QString letters = QString(249 - int(suffix.size()), QLatin1Char('b')) + QStringLiteral(".") + suffix;
            QTest::addRow("%s, 250 bytes of letters", format) << letters;
            const QString chinese = QStringLiteral("数据表").repeated(28).left(82) + QStringLiteral(".") + suffix;
            QTest::addRow("%s, 82 Chinese characters", format) << chinese;
        }
    }

    void savedFilesLoadBack()
    {
        QFETCH(QString, name);
        const QString file = dir.filePath(name);
        QVERIFY(QFile::encodeName(name).size() <= 255);
        table()->setItem(6, 3, new CleverTableWidgetItem(QStringLiteral("=A1+B1")));
        const QList<QStringList> before = table()->read_table_context();
        DebugLines log;
        seam->fileAnswers = {file};
        QTest::mouseClick(w->ui->saveBtn, Qt::LeftButton);
        QCOMPARE(seam->messages.size(), 1);
        QVERIFY2(seam->messages.first().request.title == QStringLiteral("保存成功"),
                 qPrintable(seam->messages.first().request.text));
        QVERIFY(log.contains(QStringLiteral("input_max_content_pos: 6, 3")));
        // Nothing beside the file: no staging file left behind.
        QCOMPARE(QDir(dir.path()).entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden | QDir::System),
                 QStringList());

        for (int r = 0; r < table()->rowCount(); ++r)
            for (int c = 0; c < table()->columnCount(); ++c)
                table()->setItem(r, c, new CleverTableWidgetItem(QStringLiteral("junk")));
        seam->fileAnswers = {file};
        QTest::mouseClick(w->ui->loadBtn, Qt::LeftButton);
        QCOMPARE(seam->messages.size(), 1);
        // Every text comes back at its place, the formula as its value, and
        // nothing else: the load empties the table. The grid then gives back
        // the blank rows beyond its view, so the content is compared.
        const MaxContentPos extent = table()->get_max_content_pos();
        QCOMPARE(extent.row, 6);
        QCOMPARE(extent.col, 3);
        const QList<QStringList> after = table()->read_table_context();
        for (qsizetype r = 0; r <= extent.row; ++r)
            QCOMPARE(after[r].first(extent.col + 1), before[r].first(extent.col + 1));
    }
};

QTEST_MAIN(TestWidgetFiles)
#include "test_widget_files.moc"
