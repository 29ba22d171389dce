// A cell holds at most 32,767 UTF-16 units, the most every load takes back.
// Typing and pasting into the input line and into the in-place editor stop
// there, as a user does it, with a notice and never keeping half a
// character; the cell never holds more, not even for a moment, and what it
// holds saves as CSV and loads back.
#include "widget/widget.h"
#include "widget/widget_form.h"

#include "windowfixture.h"

#include "sheetgrid/clevertablewidget.h"
#include "sheetgrid/tablelimits.h"
#include "sheetgrid/utf16text.h"
#include "sheetgriditem/clevertablewidgetitem.h"
#include "../showactive.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QToolTip>

#include <algorithm>
#include <memory>
#include <string>

using windowtest::SeamRecorder;

namespace {

constexpr int kLimit = int(sheetgrid::kMaxCellTextUnits);
const QString kNotice = QStringLiteral("单元格最多容纳 32767 个字符，多余的输入未被接受");

QString xs(int count)
{
    return QString(count, u'x');
}

// One character beyond the basic plane: two UTF-16 units.
QString pair()
{
    return QString::fromUtf8("\xF0\x9F\x98\x80");
}

QString rawText(const QTableWidget *table, int row, int col)
{
    const auto *item = dynamic_cast<const CleverTableWidgetItem *>(table->item(row, col));
    return item != nullptr ? item->rawText() : QString();
}

bool noticeShown()
{
    return QToolTip::isVisible() && QToolTip::text() == kNotice;
}

} // namespace

class TestWidgetCellLimit : public QObject
{
    Q_OBJECT

    std::unique_ptr<SeamRecorder> seam;
    std::unique_ptr<Widget> w;
    QTemporaryDir dir;
    CleverTableWidget *table() const { return w->ui->inputTable; }
    QTextEdit *line() const { return w->ui->inputEdit; }

    QPoint centreOf(int row, int col) const
    {
        return table()->visualRect(table()->model()->index(row, col)).center();
    }

private slots:
    void init()
    {
        QVERIFY(dir.isValid());
        QVERIFY(windowtest::openEmptyWindow(seam, w));
        QToolTip::hideText();
        QTRY_VERIFY(!QToolTip::isVisible());
    }
    void cleanup() { windowtest::closeWindow(seam, w); }

    void inputStopsAtTheCellLimit_data()
    {
        QTest::addColumn<bool>("inPlace");   // the in-place editor, else the input line
        QTest::addColumn<QString>("before"); // B2's text before
        QTest::addColumn<bool>("home");      // the cursor goes to the start of the text first
        QTest::addColumn<QString>("pasted"); // put on the clipboard and pasted with Ctrl+V ("": nothing)
        QTest::addColumn<QString>("typed");  // typed, one key per character
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("notice");

        for (const bool inPlace : {false, true}) {
            const char *where = inPlace ? "in place: " : "input line: ";
            auto row = [&](const char *name) -> QTestData & { return QTest::addRow("%s%s", where, name) << inPlace; };
            row("paste of 40,000 into an empty cell") << "" << false << xs(40000) << "" << xs(kLimit) << true;
            row("paste that just fits") << "ab" << false << xs(kLimit - 2) << "" << "ab" + xs(kLimit - 2) << false;
            row("paste before the text") << "ab" << true << xs(40000) << "" << xs(kLimit - 2) + "ab" << true;
            row("paste with a pair across the limit")
                << "" << false << xs(kLimit - 1) + pair() + "y" << "" << xs(kLimit - 1) << true;
            row("typing at the limit") << xs(kLimit) << false << "" << "yz" << xs(kLimit) << true;
            row("typing a pair one unit short") << xs(kLimit - 1) << false << "" << pair() << xs(kLimit - 1) << true;
            row("typing a pair that fits") << xs(kLimit - 2) << false << "" << pair() << xs(kLimit - 2) + pair()
                                           << false;
        }
    }

    void inputStopsAtTheCellLimit()
    {
        QFETCH(bool, inPlace);
        QFETCH(QString, before);
        QFETCH(bool, home);
        QFETCH(QString, pasted);
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        QFETCH(bool, notice);

        if (!before.isEmpty())
            table()->setItem(1, 1, new CleverTableWidgetItem(before));
        if (!pasted.isEmpty())
            QGuiApplication::clipboard()->setText(pasted);
        // The longest text the cell ever holds, at every change of any cell.
        qsizetype longest = 0;
        const QObject watching;
        connect(table(), &QTableWidget::itemChanged, &watching, [&longest](QTableWidgetItem *item) {
            if (const auto *cell = dynamic_cast<const CleverTableWidgetItem *>(item))
                longest = std::max(longest, cell->rawText().size());
        });

        QWidget *editor = nullptr;
        QTest::mouseClick(table()->viewport(), Qt::LeftButton, Qt::NoModifier, centreOf(1, 1));
        if (inPlace) {
            QTest::mouseDClick(table()->viewport(), Qt::LeftButton, Qt::NoModifier, centreOf(1, 1));
            QVERIFY(QTest::qWaitFor([] { return qobject_cast<QLineEdit *>(QApplication::focusWidget()) != nullptr; }));
            auto *lineEdit = qobject_cast<QLineEdit *>(QApplication::focusWidget());
            // A text at the limit opens whole.
            QVERIFY(lineEdit->text() == before);
            editor = lineEdit;
        } else {
            QVERIFY(QTest::qWaitFor([this] { return QApplication::focusWidget() == line(); }));
            QVERIFY(line()->toPlainText() == before);
            // Into the shown text, as the user clicks into it.
            QTest::mouseClick(line()->viewport(), Qt::LeftButton, Qt::NoModifier, line()->viewport()->rect().center());
            editor = line();
        }
        QTest::keyClick(editor, home ? Qt::Key_Home : Qt::Key_End);
        if (!pasted.isEmpty())
            QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
        for (qsizetype at = 0; at < typed.size(); ++at) {
            // A pair is one key, as a keyboard or an input method gives it.
            const qsizetype units = typed[at].isHighSurrogate() ? 2 : 1;
            QTest::sendKeyEvent(QTest::Click, editor, Qt::Key_unknown, typed.mid(at, units), Qt::NoModifier);
            at += units - 1;
        }
        QCoreApplication::processEvents();
        QCOMPARE(noticeShown(), notice);

        if (inPlace) {
            QTest::keyClick(editor, Qt::Key_Return);
            QTest::qWait(250); // past the relay of the finished edit
        }
        const QString held = rawText(table(), 1, 1);
        QCOMPARE(held.size(), expected.size());
        QCOMPARE(held.left(4) + held.right(4), expected.left(4) + expected.right(4));
        QVERIFY(held == expected);
        QCOMPARE(tablefile::unpairedSurrogateAt(held), qsizetype(-1));
        QVERIFY2(longest <= kLimit, std::to_string(longest).c_str());

        if (!inPlace && !pasted.isEmpty()) {
            // The cut belongs to the paste: one undo takes back both, one redo
            // gives both again, and the cell follows.
            line()->undo();
            QVERIFY(line()->toPlainText() == before);
            QVERIFY(rawText(table(), 1, 1) == before);
            line()->redo();
            QVERIFY(line()->toPlainText() == expected);
            QVERIFY(rawText(table(), 1, 1) == expected);
        }

        const QString file = dir.filePath(QStringLiteral("cell.csv"));
        table()->save_csv(file);
        QCOMPARE(seam->messages.size(), 1);
        QCOMPARE(seam->messages.first().request.title, QStringLiteral("保存成功"));
        table()->setItem(1, 1, new CleverTableWidgetItem(QStringLiteral("junk")));
        table()->load_csv(file);
        QCOMPARE(seam->messages.size(), 1); // no load error
        QVERIFY(rawText(table(), 1, 1) == expected);
        QVERIFY2(longest <= kLimit, std::to_string(longest).c_str());
    }
};

QTEST_MAIN(TestWidgetCellLimit)
#include "test_widget_celllimit.moc"
