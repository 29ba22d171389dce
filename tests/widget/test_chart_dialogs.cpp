// Series style dialog with its two colour dialogs, the chart size dialog and
// the fit to the plot area, each driven through its real modal loop.

#include "chartfixture.h"

#include "fitcore/numtext.h"

#include <QColorDialog>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>

using namespace chartfixture;

class TestChartDialogs : public QObject
{
    Q_OBJECT
private:
    // The handlers are installed once for the whole case and cleared in init, so the recorded
    // boxes and answers belong to the current function only.
    Boxes boxes;
    // A fresh Widget for each function, destroyed in cleanup, so no style or size setting carries
    // over from one test to the next.
    std::unique_ptr<Widget> w;

    // Opens the style dialog, lets `edit` work on it, then presses OK (or
    // rejects it).
    void runStyleDialog(const std::function<void(QDialog *)> &edit, bool ok)
    {
        // The poll is queued before the button handler runs, because the handler's modal exec does
        // not return until the dialog closes; the timer fires inside that loop.
        whenDialogShown<QDialog>([edit, ok](QDialog *d) {
            edit(d);
            if (ok)
                d->findChild<QPushButton *>(QStringLiteral("okButton"))->click();
            else
                d->reject();
        });
        // Returns only after the dialog has closed, so the caller's checks see the final state.
        w->onSetPlotBtnClicked();
    }

private slots:
    void initTestCase() { boxes.install(); }
    void cleanupTestCase() { Boxes::uninstall(); }
    void init()
    {
        w = std::make_unique<Widget>();
        boxes.clear();
    }
    void cleanup() { w.reset(); }

    void styleDialogStartState();
    void styleDialogOkKeepsEverything();
    void styleDialogApplies();
    void styleIndexToPen_data();
    void styleIndexToPen();
    void styleDialogRejected();
    void colourPick();
    void colourPickCancelled();
    void unappliedPickDropped();
    void changesShowAtNextPlot();

    void sizeDialogShowsCurrentSize();
    void sizeDialogApplies();
    void sizeDialogClamps();
    void sizeDialogRejected();
    void adjustToScrollArea();
};

void TestChartDialogs::styleDialogStartState()
{
    QString title;
    QSize minimum;
    QStringList labels, names, swatches, items, buttons;
    QList<int> sizes, ranges, styles;
    // Results are copied to locals and compared after the dialog closes, because a failing QVERIFY
    // or QCOMPARE inside the lambda only returns from the lambda.
    runStyleDialog(
        [&](QDialog *d) {
            title = d->windowTitle();
            minimum = d->minimumSize();
            auto *form = qobject_cast<QFormLayout *>(d->layout());
            QVERIFY(form);
            // Walks the form row by row; rows without a label widget are skipped.
            for (int r = 0; r < form->rowCount(); ++r)
                if (auto *item = form->itemAt(r, QFormLayout::LabelRole))
                    labels << qobject_cast<QLabel *>(item->widget())->text();
            // The "data" and "curve" prefixes build the object names of each paired widget.
            for (const char *p : {"data", "curve"}) {
                const QString s = QString::fromLatin1(p);
                names << d->findChild<QLineEdit *>(s + "NameLineEdit")->text();
                swatches << d->findChild<QLabel *>(s + "ColorPreview")->styleSheet();
                QCOMPARE(d->findChild<QLabel *>(s + "ColorPreview")->minimumSize(), QSize(40, 20));
                auto *spin = d->findChild<QSpinBox *>(s + "SizeSpinBox");
                sizes << spin->value();
                ranges << spin->minimum() << spin->maximum();
                auto *combo = d->findChild<QComboBox *>(s + "LineStyleComboBox");
                styles << combo->currentIndex();
                // Cleared on each turn, so only the curve combo's items remain for the later
                // check.
                items.clear();
                for (int i = 0; i < combo->count(); ++i)
                    items << combo->itemText(i);
                buttons << d->findChild<QPushButton *>(s + "ColorBtn")->text();
            }
            buttons << d->findChild<QPushButton *>("okButton")->text();
            QVERIFY(!d->findChild<QPushButton *>("okButton")->isDefault());
        },
        false);
    QCOMPARE(title, QStringLiteral("设置绘图参数"));
    QCOMPARE(minimum, QSize(150, 100));
    QCOMPARE(labels, (QStringList{"数据曲线标签:", "数据曲线颜色:", "数据曲线尺寸:", "数据曲线线型:", "拟合曲线标签:",
                                  "拟合曲线颜色:", "拟合曲线尺寸:", "拟合曲线线型:"}));
    QCOMPARE(names, (QStringList{"Data Series", "Fitted Curve"}));
    // Start colours are red and black, written as hex colours in the swatch style sheet.
    QCOMPARE(swatches, (QStringList{"background-color: #ff0000;", "background-color: #000000;"}));
    QCOMPARE(sizes, (QList<int>{2, 2}));
    QCOMPARE(ranges, (QList<int>{1, 10, 1, 10}));
    // Data starts at index 0 (solid) and curve at index 1 (dash), matching the pen styles checked
    // after OK below.
    QCOMPARE(styles, (QList<int>{0, 1}));
    QCOMPARE(items, (QStringList{"实线", "虚线", "点线", "点划线", "双点划线"}));
    QCOMPARE(buttons, (QStringList{"选择颜色", "选择颜色", "确定"}));
}

void TestChartDialogs::styleDialogOkKeepsEverything()
{
    // OK with no edits leaves every stored value as it started and shows no message box.
    runStyleDialog([](QDialog *) {}, true);
    QCOMPARE(w->dataName, QStringLiteral("Data Series"));
    QCOMPARE(w->curveName, QStringLiteral("Fitted Curve"));
    QCOMPARE(w->dataColor, QColor(Qt::red));
    QCOMPARE(w->curveColor, QColor(Qt::black));
    QCOMPARE(w->dataSize, 2);
    QCOMPARE(w->curveSize, 2);
    QCOMPARE(w->dataPenStyle, Qt::SolidLine);
    QCOMPARE(w->curvePenSytle, Qt::DashLine);
    QVERIFY(boxes.shown.isEmpty());
}

void TestChartDialogs::styleDialogApplies()
{
    runStyleDialog(
        [](QDialog *d) {
            // An empty name is accepted without any message box.
            d->findChild<QLineEdit *>("dataNameLineEdit")->setText(QString()); // empty is allowed
            d->findChild<QLineEdit *>("curveNameLineEdit")->setText(QStringLiteral(" 拟合 "));
            auto *spin = d->findChild<QSpinBox *>("dataSizeSpinBox");
            // QSpinBox clamps setValue to its range of 1 to 10, so 0 is stored as 1 and 11 as 10.
            spin->setValue(0); // stops at 1
            d->findChild<QSpinBox *>("curveSizeSpinBox")->setValue(11); // stops at 10
            // Index 4 gives DashDotDotLine and index 2 gives DotLine, as in the table of
            // styleIndexToPen_data.
            d->findChild<QComboBox *>("dataLineStyleComboBox")->setCurrentIndex(4);
            d->findChild<QComboBox *>("curveLineStyleComboBox")->setCurrentIndex(2);
        },
        true);
    QCOMPARE(w->dataName, QString());
    QCOMPARE(w->curveName, QStringLiteral(" 拟合 "));
    QCOMPARE(w->dataSize, 1);
    QCOMPARE(w->curveSize, 10);
    QCOMPARE(w->dataPenStyle, Qt::DashDotDotLine);
    QCOMPARE(w->curvePenSytle, Qt::DotLine);
}

void TestChartDialogs::styleIndexToPen_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("style");
    // Both combos use the same index-to-pen-style table, from 0 (solid) to 4 (dash dot dot).
    QTest::newRow("solid") << 0 << int(Qt::SolidLine);
    QTest::newRow("dash") << 1 << int(Qt::DashLine);
    QTest::newRow("dot") << 2 << int(Qt::DotLine);
    QTest::newRow("dash dot") << 3 << int(Qt::DashDotLine);
    QTest::newRow("dash dot dot") << 4 << int(Qt::DashDotDotLine);
}

void TestChartDialogs::styleIndexToPen()
{
    QFETCH(int, index);
    QFETCH(int, style);
    runStyleDialog(
        [index](QDialog *d) {
            d->findChild<QComboBox *>("dataLineStyleComboBox")->setCurrentIndex(index);
            d->findChild<QComboBox *>("curveLineStyleComboBox")->setCurrentIndex(index);
        },
        true);
    QCOMPARE(int(w->dataPenStyle), style);
    QCOMPARE(int(w->curvePenSytle), style);
    // Opened again, the dialog shows the stored style.
    int shown = -1;
    // The second opening is rejected and only reads the stored style back as a combo index.
    runStyleDialog([&shown](QDialog *d) { shown = d->findChild<QComboBox *>("curveLineStyleComboBox")->currentIndex(); },
                   false);
    QCOMPARE(shown, index);
}

void TestChartDialogs::styleDialogRejected()
{
    // CustomDashLine has no combo item, so the dialog shows index 0, and rejecting keeps the
    // custom style stored.
    w->dataPenStyle = Qt::CustomDashLine; // not in the table: shown as item 0
    int shown = -1;
    runStyleDialog(
        [&shown](QDialog *d) {
            shown = d->findChild<QComboBox *>("dataLineStyleComboBox")->currentIndex();
            d->findChild<QLineEdit *>("dataNameLineEdit")->setText(QStringLiteral("x"));
            d->findChild<QSpinBox *>("dataSizeSpinBox")->setValue(7);
        },
        false);
    QCOMPARE(shown, 0);
    // On rejection the name and size edits are discarded together with the style.
    QCOMPARE(w->dataName, QStringLiteral("Data Series"));
    QCOMPARE(w->dataSize, 2);
    QCOMPARE(w->dataPenStyle, Qt::CustomDashLine);
}

void TestChartDialogs::colourPick()
{
    QString colourTitle, swatchAfterPick, secondTitle;
    QColor startColour, secondStart;
    runStyleDialog(
        [&](QDialog *d) {
            // The colour dialog opens from inside the style dialog's loop; the poll is set up
            // before the click, and the active modal widget is then the colour dialog.
            whenDialogShown<QColorDialog>([&](QColorDialog *cd) {
                colourTitle = cd->windowTitle();
                startColour = cd->currentColor();
                cd->setCurrentColor(QColor(0x12, 0x34, 0x56));
                cd->accept();
            });
            d->findChild<QPushButton *>("dataColorBtn")->click();
            // The swatch takes the picked colour at once, before the style dialog's OK.
            swatchAfterPick = d->findChild<QLabel *>("dataColorPreview")->styleSheet();
            // The applied colour has not changed yet.
            QCOMPARE(w->dataColor, QColor(Qt::red));
            // A second pick starts again from the applied colour.
            whenDialogShown<QColorDialog>([&](QColorDialog *cd) {
                // The second pick starts from the applied red, not from the #123456 just picked.
                secondStart = cd->currentColor();
                cd->setCurrentColor(QColor(0x12, 0x34, 0x56));
                cd->accept();
            });
            d->findChild<QPushButton *>("dataColorBtn")->click();
            // The curve button opens its colour dialog under a title of its own.
            whenDialogShown<QColorDialog>([&](QColorDialog *cd) {
                secondTitle = cd->windowTitle();
                cd->setCurrentColor(QColor(Qt::yellow));
                cd->accept();
            });
            d->findChild<QPushButton *>("curveColorBtn")->click();
        },
        true);
    QCOMPARE(colourTitle, QStringLiteral("选择绘图数据颜色"));
    QCOMPARE(secondTitle, QStringLiteral("选择拟合曲线颜色"));
    QCOMPARE(startColour, QColor(Qt::red));
    QCOMPARE(secondStart, QColor(Qt::red));
    QCOMPARE(swatchAfterPick, QStringLiteral("background-color: #123456;"));
    // After OK, both picks are applied: data takes #123456 and curve takes yellow.
    QCOMPARE(w->dataColor, QColor(0x12, 0x34, 0x56));
    QCOMPARE(w->curveColor, QColor(Qt::yellow));
}

void TestChartDialogs::colourPickCancelled()
{
    QString swatch;
    runStyleDialog(
        [&](QDialog *d) {
            whenDialogShown<QColorDialog>([](QColorDialog *cd) {
                cd->setCurrentColor(QColor(Qt::green));
                // A cancelled colour dialog drops the green, so the swatch and the pending colour
                // both stay black.
                cd->reject();
            });
            d->findChild<QPushButton *>("curveColorBtn")->click();
            swatch = d->findChild<QLabel *>("curveColorPreview")->styleSheet();
        },
        true);
    QCOMPARE(swatch, QStringLiteral("background-color: #000000;"));
    // curveColorTemp holds the pending pick and is left at black after the cancel.
    QCOMPARE(w->curveColorTemp, QColor(Qt::black));
    QCOMPARE(w->curveColor, QColor(Qt::black));
}

void TestChartDialogs::unappliedPickDropped()
{
    // A pick in a dialog that ends without OK is not applied by a later OK.
    runStyleDialog(
        [](QDialog *d) {
            whenDialogShown<QColorDialog>([](QColorDialog *cd) {
                cd->setCurrentColor(QColor(Qt::green));
                cd->accept();
            });
            // The colour pick is accepted, but the style dialog around it is rejected.
            d->findChild<QPushButton *>("dataColorBtn")->click();
        },
        false);
    QCOMPARE(w->dataColor, QColor(Qt::red));
    QString swatch;
    // Reopening and pressing OK shows red again and keeps it red, so the rejected dialog's green
    // was discarded.
    runStyleDialog([&swatch](QDialog *d) { swatch = d->findChild<QLabel *>("dataColorPreview")->styleSheet(); },
                   true);
    QCOMPARE(swatch, QStringLiteral("background-color: #ff0000;"));
    QCOMPARE(w->dataColor, QColor(Qt::red));
}

void TestChartDialogs::changesShowAtNextPlot()
{
    // Data and a title are set so that onPlotBtnClicked can draw series.
    setData(*w, {1, 2, 3}, {2, 4, 6});
    w->ui->titleIn->setText(QStringLiteral("T"));
    w->onPlotBtnClicked();
    auto *before = qobject_cast<QXYSeries *>(seriesOf(*w).first());
    runStyleDialog([](QDialog *d) { d->findChild<QLineEdit *>("dataNameLineEdit")->setText("Neu"); }, true);
    // The series already drawn keeps its old name, because a style change does not redraw the
    // chart.
    QCOMPARE(before->name(), QStringLiteral("Data Series")); // not redrawn
    w->onPlotBtnClicked();
    // The next plot builds its series with the new name.
    QCOMPARE(seriesOf(*w).first()->name(), QStringLiteral("Neu"));
}

void TestChartDialogs::sizeDialogShowsCurrentSize()
{
    // The spin boxes start from the view's current size, fixed here at 333 by 222.
    w->chartView->setFixedSize(333, 222);
    QString title;
    QList<int> values, ranges;
    QStringList labels;
    whenDialogShown<QDialog>([&](QDialog *d) {
        title = d->windowTitle();
        for (const char *n : {"widthSpinBox", "heightSpinBox"}) {
            auto *s = d->findChild<QSpinBox *>(n);
            values << s->value();
            ranges << s->minimum() << s->maximum();
        }
        auto *form = qobject_cast<QFormLayout *>(d->layout());
        for (int r = 0; r < 2; ++r)
            labels << qobject_cast<QLabel *>(form->itemAt(r, QFormLayout::LabelRole)->widget())->text();
        labels << d->findChild<QPushButton *>("okButton")->text();
        // Inside the lambda, a failing QCOMPARE only returns from the lambda.
        QCOMPARE(d->minimumSize(), QSize(150, 100));
        d->reject();
    });
    w->onSetPlotSizeBtn();
    QCOMPARE(title, QStringLiteral("设置绘图大小"));
    QCOMPARE(values, (QList<int>{333, 222}));
    // Both spin boxes allow values from 10 to 5000.
    QCOMPARE(ranges, (QList<int>{10, 5000, 10, 5000}));
    QCOMPARE(labels, (QStringList{"宽度:", "高度:", "确定"}));
}

void TestChartDialogs::sizeDialogApplies()
{
    whenDialogShown<QDialog>([](QDialog *d) {
        d->findChild<QSpinBox *>("widthSpinBox")->setValue(640);
        d->findChild<QSpinBox *>("heightSpinBox")->setValue(480);
        d->findChild<QPushButton *>("okButton")->click();
    });
    // ignoreMessage expects this exact debug line once; if it is never written, the test function
    // fails.
    QTest::ignoreMessage(QtDebugMsg, "ChartView size: [640 x 480]");
    w->onSetPlotSizeBtn();
    QCOMPARE(w->chartView->size(), QSize(640, 480));
    // A fixed size sets the minimum and maximum equal to the size itself.
    QCOMPARE(w->chartView->minimumSize(), QSize(640, 480));
    QCOMPARE(w->chartView->maximumSize(), QSize(640, 480));
}

void TestChartDialogs::sizeDialogClamps()
{
    // Wider than the dialog allows: OK without edits sets 5000; the smallest
    // size it can set is 10 x 10.
    w->chartView->setFixedSize(6000, 5);
    // The spin boxes clamp 6000 to 5000 and 5 to 10, and OK applies those clamped values.
    whenDialogShown<QDialog>([](QDialog *d) { d->findChild<QPushButton *>("okButton")->click(); });
    QTest::ignoreMessage(QtDebugMsg, "ChartView size: [5000 x 10]");
    w->onSetPlotSizeBtn();
    QCOMPARE(w->chartView->size(), QSize(5000, 10));
}

void TestChartDialogs::sizeDialogRejected()
{
    w->chartView->setFixedSize(300, 200);
    whenDialogShown<QDialog>([](QDialog *d) {
        d->findChild<QSpinBox *>("widthSpinBox")->setValue(900);
        // Escape rejects the dialog, so the width of 900 is never applied.
        QTest::keyClick(d, Qt::Key_Escape);
    });
    // Static because only a lambda without captures converts to the QtMessageHandler function
    // pointer, so it cannot capture a local list.
    static QStringList lines;
    lines.clear();
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &m) { lines << m; });
    w->onSetPlotSizeBtn();
    qInstallMessageHandler(previous);
    QCOMPARE(w->chartView->size(), QSize(300, 200));
    // A rejected dialog writes no size line.
    QVERIFY(lines.filter(QStringLiteral("ChartView size")).isEmpty());
}

void TestChartDialogs::adjustToScrollArea()
{
    // The window is shown and exposed before the scroll area's size is set and read.
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    w->ui->tabWidget->setCurrentIndex(1);
    // Whatever size the area has, no bounds apply, and the line is written
    // even when nothing changes.
    for (const QSize wanted : {QSize(812, 431), QSize(300, 6000)}) {
        w->ui->sarea->setFixedSize(wanted);
        // The size read back, not the size asked for, is the expected result.
        const QSize area = w->ui->sarea->size(); // the area's own outer size
        // The expected line is built from the measured size; a size of 812 by 431 gives "ChartView
        // size: [812 x 431]".
        const QByteArray line = "ChartView size: [" + QByteArray::fromStdString(fitcore::numberText(std::int64_t{area.width()})) +
                                " x " + QByteArray::fromStdString(fitcore::numberText(std::int64_t{area.height()})) + "]";
        // One expected line for each of the two clicks: the second click changes nothing but still
        // writes its line.
        QTest::ignoreMessage(QtDebugMsg, line.constData());
        QTest::ignoreMessage(QtDebugMsg, line.constData());
        w->onAdjustPlotBtnClicked();
        w->onAdjustPlotBtnClicked();
        QCOMPARE(w->chartView->size(), area);
        if (wanted.height() == 6000)
            QCOMPARE(area.height(), 6000); // beyond the dialog's 5000: no bounds here
    }
}

// Creates a full QApplication, which the widgets and dialogs need.
QTEST_MAIN(TestChartDialogs)
#include "test_chart_dialogs.moc"
