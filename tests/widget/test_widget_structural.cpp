// The main window's input line after the table's structural commands: it
// follows its cell by position, shows what now stands there, writes only into
// that position and never into a cell that is gone.
#include "widget/widget.h"
#include "widget/widget_form.h"

#include "windowfixture.h"

#include "sheetgrid/clevertablewidget.h"
#include "sheetgriditem/clevertablewidgetitem.h"
#include "tests/sheetgrid/structfixture.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

using structtest::selectBlock;
using windowtest::SeamRecorder;

namespace {

QString cellText(const CleverTableWidget *table, int row, int col)
{
    return CleverTableWidgetItem::itemText(table->item(row, col));
}

} // namespace

class TestWidgetStructural : public QObject
{
    Q_OBJECT

private slots:
    void init() { windowtest::openWindow(seam, w); }
    void cleanup() { windowtest::closeWindow(seam, w); }

    // Sample data: A1:A5 = 2, 4, 6, 8, 10 and B1:B5 = 0.1, 0.3, 0.6, 1.1, 1.7.

    void deleteMoveUpShowsTheCellThatMovedIn()
    {
        selectBlock(*table(), 1, 0, 2, 0);
        QCOMPARE(line(), QStringLiteral("4"));
        table()->_delete_operations("Move Up");
        QCOMPARE(cellText(table(), 1, 0), QStringLiteral("8"));
        QCOMPARE(line(), QStringLiteral("8"));
        QCOMPARE(w->ui->inputLabel->text(), QStringLiteral("A2 : "));
        // Shown selected, as after a selection: typing replaces it, and goes
        // into the linked position only.
        QCOMPARE(w->ui->inputEdit->textCursor().selectedText(), QStringLiteral("8"));
        QTest::keyClicks(w->ui->inputEdit, "5");
        QCOMPARE(cellText(table(), 1, 0), QStringLiteral("5"));
        QCOMPARE(cellText(table(), 2, 0), QStringLiteral("10"));
    }

    void insertMoveDownShowsTheOpenedCell()
    {
        selectBlock(*table(), 1, 1, 2, 1);
        QCOMPARE(line(), QStringLiteral("0.3"));
        table()->_insert_operations("Move Down");
        QCOMPARE(cellText(table(), 3, 1), QStringLiteral("0.3"));
        QCOMPARE(line(), QString());
        QTest::keyClicks(w->ui->inputEdit, "9");
        QCOMPARE(cellText(table(), 1, 1), QStringLiteral("9"));
        QCOMPARE(cellText(table(), 3, 1), QStringLiteral("0.3"));
    }

    // A shifted formula would name other cells at its new place: it arrives
    // as the value it showed, and the line shows that text.
    void formulaThatMovesInShowsItsValue()
    {
        auto *formula = new CleverTableWidgetItem();
        table()->setItem(0, 3, formula);
        formula->setText("=A1*3");
        selectBlock(*table(), 0, 2, 0, 2);
        QCOMPARE(line(), QString());
        table()->_delete_operations("Move Left");
        QCOMPARE(table()->item(0, 2), formula);
        QCOMPARE(line(), QStringLiteral("6.0"));
    }

    // A command that carries formulas (here the column reverse) brings one
    // into the linked cell: the line shows its raw text.
    void formulaThatMovesInShowsItsRawText()
    {
        auto *formula = new CleverTableWidgetItem();
        table()->setItem(1, 3, formula);
        formula->setText("=A1*3");
        selectBlock(*table(), 0, 3, 0, 3);
        QCOMPARE(line(), QString());
        table()->reverse_col();
        QCOMPARE(table()->item(0, 3), formula);
        QCOMPARE(line(), QStringLiteral("=A1*3"));
    }

    void transpositionShowsTheNewContent()
    {
        selectBlock(*table(), 0, 1, 0, 1);
        QCOMPARE(line(), QStringLiteral("0.1"));
        QSignalSpy extent(table(), &CleverTableWidget::ContentsChangeSignal);
        table()->transpose_table();
        QCOMPARE(extent.size(), 1);
        QCOMPARE(cellText(table(), 0, 1), QStringLiteral("4"));
        QCOMPARE(line(), QStringLiteral("4"));
        QCOMPARE(w->ui->inputLabel->text(), QStringLiteral("B1 : "));
        // The choosers follow the transposed table: five data columns now.
        QCOMPARE(w->ui->xDataBox->count(), 5);
    }

    void cellThatLeftTheTableIsNeverWritten()
    {
        selectBlock(*table(), 17, 0, 17, 0);
        QVERIFY(w->link_row.has_value());
        // 20 x 8 becomes 8 x 20, grown to fill the view: row 18 is gone.
        table()->transpose_table();
        QVERIFY(table()->rowCount() <= 17);
        QVERIFY(!w->link_row && !w->link_col);
        QVERIFY(w->ui->inputEdit->isReadOnly());
        QCOMPARE(line(), QString());
        const int rows = table()->rowCount();
        w->ui->inputEdit->setPlainText("7");
        QCOMPARE(table()->rowCount(), rows);
        for (int r = 0; r < table()->rowCount(); ++r)
            for (int c = 0; c < table()->columnCount(); ++c)
                QVERIFY(cellText(table(), r, c) != QStringLiteral("7"));
    }

    void ownTypingIsNotDisturbed()
    {
        // The line's own writes announce the extent too; the line keeps what is typed.
        selectBlock(*table(), 6, 2, 6, 2);
        QTest::keyClicks(w->ui->inputEdit, " =A1+1");
        QCOMPARE(line(), QStringLiteral(" =A1+1"));
        QCOMPARE(cellText(table(), 6, 2), QStringLiteral("3.0"));
    }

private:
    std::unique_ptr<SeamRecorder> seam;
    std::unique_ptr<Widget> w;
    CleverTableWidget *table() const { return w->ui->inputTable; }
    QString line() const { return w->ui->inputEdit->toPlainText(); }
};

QTEST_MAIN(TestWidgetStructural)
#include "test_widget_structural.moc"
