// The main window's slot guards: no exception passes either; a failed command
// of the user's is shown in an error box on the window, a failed relay of a
// table signal only in a warning line.
#include "widget/slotguard.h"

#include "windowtestsupport.h"
#include "../failurecases.h"

#include <QRegularExpression>
#include <QTest>
#include <QWidget>


class TestWidgetSlotGuard : public QObject
{
    Q_OBJECT

private slots:
    void failedCommandShowsABox_data()
    {
        failurecases::addRows();
    }

    void failedCommandShowsABox()
    {
        QFETCH(int, kind);
        QFETCH(QString, why);
        windowtest::SeamRecorder seam;
        QWidget window;
        const auto fail = [kind] { failurecases::throwFailure(kind); };
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Unexpected error in onFitBtnClicked")));
        runCommandGuarded(&window, "onFitBtnClicked", fail);
        QCOMPARE(seam.messages.size(), 1);
        QCOMPARE(seam.messages.first().parent, &window);
        QCOMPARE(seam.messages.first().request.icon, QMessageBox::Critical);
        QCOMPARE(seam.messages.first().request.title, QStringLiteral("操作错误"));
        QCOMPARE(seam.messages.first().request.text, QStringLiteral("操作未能完成\n\n") + why);

        // A relay of a table signal only writes the line.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Unexpected error in followLinkedCell")));
        runGuarded("followLinkedCell", fail);
        QCOMPARE(seam.messages.size(), 1);
    }

    void commandThatWorksShowsNothing()
    {
        windowtest::SeamRecorder seam;
        QWidget window;
        bool ran = false;
        runCommandGuarded(&window, "onPlotBtnClicked", [&ran] { ran = true; });
        QVERIFY(ran);
        QVERIFY(seam.messages.isEmpty());
    }
};

QTEST_MAIN(TestWidgetSlotGuard)
#include "test_widget_slotguard.moc"
