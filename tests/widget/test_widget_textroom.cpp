// Texts the form cannot size beforehand are shown whole at the default window
// size with the English texts: the model names, the custom field's example, a
// result value with many digits and the roots of the x-at-y field. A text that
// fits leaves the form's own layout. Dialogs narrower than their titles open
// wide enough for them, in either language.
#include "widget/textroom.h"
#include "widget/widget.h"
#include "widget/widget_form.h"

#include "chartfixture.h"
#include "windowfixture.h"

#include "sheetgrid/clevertablewidget.h"

#include "../showactive.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QLineEdit>
#include <QStyle>
#include <QTest>
#include <QTranslator>

#include <memory>

using windowtest::SeamRecorder;

namespace {

// True when the shown `edit` shows its whole text: with the cursor at the
// end, the first character still stands at the left edge (the line edit
// scrolls its text when it paints).
bool showsWholeText(QLineEdit &edit)
{
    edit.setCursorPosition(0);
    edit.setCursorPosition(int(edit.text().size()));
    edit.repaint();
    return edit.cursorPositionAt(edit.contentsRect().topLeft() + QPoint(1, edit.height() / 2)) == 0;
}

} // namespace

class TestWidgetTextRoom : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void lineEditWidthShowsTheWholeText_data();
    void lineEditWidthShowsTheWholeText();
    void longModelNamesAreShownWhole();
    void customFieldShowsItsExample();
    void rootsTakeTheRoomTheyNeed();
    void longResultValuesWidenTheColumn();
    void dialogTitlesHaveRoom_data();
    void dialogTitlesHaveRoom();

private:
    QTranslator english;
    std::unique_ptr<SeamRecorder> seam;
    std::unique_ptr<Widget> w;
    Ui::Widget *ui() const { return w->ui.get(); }
    [[nodiscard]] bool showOutputTab();
};

void TestWidgetTextRoom::initTestCase()
{
    // The catalogue built beside the test programs, as the program finds it.
    QVERIFY(english.load(QStringLiteral("Kurvix_en"),
                         QCoreApplication::applicationDirPath() + QStringLiteral("/translations")));
    QVERIFY(QCoreApplication::installTranslator(&english));
}

void TestWidgetTextRoom::init()
{
    windowtest::openWindow(seam, w);
}

void TestWidgetTextRoom::cleanup()
{
    windowtest::closeWindow(seam, w);
}

bool TestWidgetTextRoom::showOutputTab()
{
    if (!testdisplay::showActive(w.get()))
        return false;
    ui()->tabWidget->setCurrentIndex(2);
    return QTest::qWaitFor([this] { return ui()->xOut->isVisible() && ui()->xOut->width() > 0; });
}

void TestWidgetTextRoom::lineEditWidthShowsTheWholeText_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("example") << "example : a1*x+exp(b*x)-c^x";
    QTest::newRow("two roots") << "-6.866361e+00, 7.666361e+00";
    QTest::newRow("one character") << "x";
}

void TestWidgetTextRoom::lineEditWidthShowsTheWholeText()
{
    QFETCH(QString, text);
    QLineEdit edit;
    edit.setText(text);
    const int width = textroom::lineEditWidth(edit, text);
    edit.resize(width, edit.sizeHint().height());
    QVERIFY(testdisplay::showActive(&edit));
    QVERIFY(showsWholeText(edit));
    if (text.size() > 1) {
        // Any narrower by a character and the text no longer fits.
        edit.resize(width - edit.fontMetrics().horizontalAdvance(text.back()) - 2, edit.height());
        QVERIFY(!showsWholeText(edit));
    }
}

void TestWidgetTextRoom::longModelNamesAreShownWhole()
{
    QCOMPARE(ui()->comboBox->itemText(0), QStringLiteral("Polynomial"));
    QVERIFY(showOutputTab());
    QComboBox *box = ui()->comboBox;
    // The chooser measures its names when its page is first shown.
    QTRY_VERIFY(box->width() >= box->sizeHint().width());
}

void TestWidgetTextRoom::customFieldShowsItsExample()
{
    QVERIFY(showOutputTab());
    ui()->comboBox->setCurrentIndex(5);
    QLineEdit *field = ui()->funcInput;
    QTRY_VERIFY(field->isVisible());
    QTRY_VERIFY(field->width() >= textroom::lineEditWidth(*field, field->placeholderText()));
}

void TestWidgetTextRoom::rootsTakeTheRoomTheyNeed()
{
    QVERIFY(showOutputTab());
    const int formWidth = ui()->xOut->width();
    QCOMPARE(formWidth, ui()->yIn->width());

    const QSize window = w->size();
    // The sample fit's parabola has two x for y = 1; with no decimals their
    // text fits the form's own width.
    ui()->yIn->setText("1");
    ui()->decimalOutBox->setValue(0);
    ui()->calcXOut->click();
    QVERIFY(ui()->xOut->text().contains(u','));
    QCOMPARE(ui()->xOut->minimumWidth(), 0);
    QCOMPARE(ui()->xOut->width(), formWidth);

    // With six decimals they need more.
    ui()->decimalOutBox->setValue(6);
    ui()->calcXOut->click();
    QTRY_VERIFY(showsWholeText(*ui()->xOut));
    QVERIFY(ui()->xOut->width() > formWidth);
    QCOMPARE(w->size(), window); // within the window's own size

    // A new fit clears the field, which goes back to the form's width.
    ui()->fitBtn->click();
    QCOMPARE(ui()->xOut->text(), QString());
    QTRY_COMPARE(ui()->xOut->width(), formWidth);
}

void TestWidgetTextRoom::longResultValuesWidenTheColumn()
{
    CleverTableWidget *results = ui()->outputTable;
    // The sample fit's values fit the usual width.
    QCOMPARE(results->columnWidth(0), results->horizontalHeader()->defaultSectionSize());

    ui()->scientificOutCheck->setChecked(false);
    ui()->decimalOutBox->setValue(14);
    ui()->fitBtn->click();
    QVERIFY(results->columnWidth(0) > results->horizontalHeader()->defaultSectionSize());
    for (int row = 0; row < results->rowCount(); ++row) {
        const QTableWidgetItem *item = results->item(row, 0);
        QVERIFY(item != nullptr);
        QVERIFY2(results->fontMetrics().horizontalAdvance(item->text()) < results->columnWidth(0),
                 qPrintable(item->text()));
    }

    // Short values again: the usual width.
    ui()->decimalOutBox->setValue(2);
    ui()->fitBtn->click();
    QCOMPARE(results->columnWidth(0), results->horizontalHeader()->defaultSectionSize());
}

void TestWidgetTextRoom::dialogTitlesHaveRoom_data()
{
    QTest::addColumn<bool>("inEnglish");
    QTest::addColumn<bool>("copyDialog"); // else the plot size dialog
    QTest::addColumn<QString>("title");
    QTest::newRow("copy, Chinese") << false << true << QStringLiteral("选择图片格式");
    QTest::newRow("copy, English") << true << true << QStringLiteral("Choose Image Format");
    QTest::newRow("size, Chinese") << false << false << QStringLiteral("设置绘图大小");
    QTest::newRow("size, English") << true << false << QStringLiteral("Set Plot Size");
}

void TestWidgetTextRoom::dialogTitlesHaveRoom()
{
    QFETCH(bool, inEnglish);
    QFETCH(bool, copyDialog);
    QFETCH(QString, title);
    if (!inEnglish)
        QCoreApplication::removeTranslator(&english);
    QString shown;
    int width = 0;
    int needed = 0;
    chartfixture::whenDialogShown<QDialog>([&](QDialog *dialog) {
        shown = dialog->windowTitle();
        width = dialog->width();
        // A title bar's bold title beside the window's icon and three
        // buttons, each as wide as the bar is high.
        QFont font = QApplication::font("QMdiSubWindowTitleBar");
        font.setBold(true);
        needed = QFontMetrics(font).horizontalAdvance(shown)
                 + 4 * dialog->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, dialog);
        dialog->reject();
    });
    if (copyDialog)
        w->onCopyPlotBtnClicked();
    else
        w->onSetPlotSizeBtn();
    if (!inEnglish)
        QCoreApplication::installTranslator(&english);
    QCOMPARE(shown, title);
    QCOMPARE_GE(width, needed);
}

QTEST_MAIN(TestWidgetTextRoom)
#include "test_widget_textroom.moc"
