// The about box, Qt's about box behind it and the theme dialog, driven as a
// person would: the real modal boxes, answered from a timer.
#include "widget/widget.h"
#include "widget/widget_form.h"

#include "windowtestsupport.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

using windowtest::DebugLines;

namespace {

// Runs `step` on each modal widget that comes up, one after the other, until
// `step` returns false (or `limit` boxes were handled).
class ModalScript : public QObject
{
public:
    using Step = std::function<bool(QWidget *modal)>;
    // Polls for a new modal widget every 20 ms. The timer fires inside the modal's own event loop,
    // so the test's blocking click returns only after the script has closed every box.
    explicit ModalScript(Step step, int limit = 4) : m_step(std::move(step)), m_limit(limit)
    {
        connect(&m_timer, &QTimer::timeout, this, &ModalScript::poll);
        m_timer.start(20);
    }
    // Titles of the modal widgets handled, in the order they came up.
    QList<QString> seenTitles;

private:
    // A box that is still open on a later tick equals m_last and is skipped, so each box goes to
    // the step only once.
    void poll()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (modal == nullptr || modal == m_last)
            return;
        m_last = modal;
        seenTitles.append(modal->windowTitle());
        // The limit counts handled boxes. With the default 4, the fourth box brings it to 0 and
        // stops the timer even if the step asked for more.
        if (!m_step(modal) || --m_limit <= 0)
            m_timer.stop();
    }

    QTimer m_timer;
    Step m_step;
    int m_limit;
    // A QPointer becomes null once its box is destroyed, so a later box allocated at the same
    // address is not mistaken for the one already handled.
    QPointer<QWidget> m_last;
};

// Returns the first push button anywhere under box whose text matches exactly, or null when there
// is none.
QPushButton *buttonWithText(QWidget *box, const QString &text)
{
    for (QPushButton *button : box->findChildren<QPushButton *>())
        if (button->text() == text)
            return button;
    return nullptr;
}

// A window colour lightness below 128, on the 0–255 scale, counts as a dark scheme.
bool isDark()
{
    return QApplication::palette().color(QPalette::Window).lightness() < 128;
}

} // namespace

class TestWidgetDialogs : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void aboutBoxCloses();
    void aboutBoxOpensQtBox_data();
    void aboutBoxOpensQtBox();
    void themeDialogLayout();
    void themeDialogApplies();
    void themeDialogRejectedChangesNothing();
    void themeDialogWithoutSelectionChangesNothing();

private:
    std::unique_ptr<Widget> w;
};

void TestWidgetDialogs::init()
{
    // A fresh window for each test, deleted in cleanup().
    w = std::make_unique<Widget>();
}

void TestWidgetDialogs::cleanup()
{
    w.reset();
}

void TestWidgetDialogs::aboutBoxCloses()
{
    // Collects the debug lines written during the test. Closing the about box must write no "Qt
    // version: " line.
    DebugLines log;
    bool checked = false;
    ModalScript script([&](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        if (box == nullptr)
            return false;
        checked = box->windowTitle() == QStringLiteral("关于本程序")
                  && box->informativeText() == QStringLiteral("...声明...\n") && box->text().isEmpty()
                  && box->buttons().size() == 2 && buttonWithText(box, "Qt版本信息") != nullptr
                  && box->parentWidget() == w.get();
        QPushButton *close = buttonWithText(box, "关闭");
        if (close != nullptr)
            close->click();
        // Returning false stops the script after this one box.
        return false;
    });
    QTest::mouseClick(w->ui->aboutBtn, Qt::LeftButton);
    QVERIFY(checked);
    // One title only: closing did not open a second box.
    QCOMPARE(script.seenTitles.size(), 1);
    QVERIFY(log.startingWith("Qt version: ").isEmpty());
}

void TestWidgetDialogs::aboutBoxOpensQtBox_data()
{
    QTest::addColumn<bool>("escape");
    QTest::newRow("button") << false;
    QTest::newRow("Escape") << true;
}

void TestWidgetDialogs::aboutBoxOpensQtBox()
{
    // The first script lives only inside the block. Its destruction stops its timer, so it cannot
    // touch the boxes of the second opening.
    QFETCH(bool, escape);
    {
        // Opened and closed once before: its buttons do not stay connected.
        ModalScript closeFirst([](QWidget *modal) {
            if (auto *box = qobject_cast<QMessageBox *>(modal))
                buttonWithText(box, "关闭")->click();
            return false;
        });
        QTest::mouseClick(w->ui->aboutBtn, Qt::LeftButton);
    }
    DebugLines log;
    ModalScript script([&](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        if (box == nullptr)
            return false;
        if (box->windowTitle() == QStringLiteral("关于本程序")) {
            // Queued: the Qt box opens a modal loop of its own, inside which
            // this timer's slot would not run again.
            QPushButton *qtButton = buttonWithText(box, "Qt版本信息");
            QTimer::singleShot(0, box, [box, qtButton, escape] {
                if (escape)
                    QTest::keyClick(box, Qt::Key_Escape);
                else
                    qtButton->click();
            });
            // Keep polling, so that the Qt box, the next modal, reaches this step.
            return true;
        }
        // Any box other than the about box is taken as Qt's own and closed.
        box->done(0); // Qt's own about box
        return false;
    });
    // The second opening still gives one Qt box per press.
    QTest::mouseClick(w->ui->aboutBtn, Qt::LeftButton);
    const QString version = QStringLiteral(QT_VERSION_STR);
    // Both the button row and the Escape row expect the about box followed by exactly one Qt box
    // titled with the version.
    QCOMPARE(script.seenTitles, (QList<QString>{"关于本程序", "Qt版本: " + version}));
    // The version is written to the debug output once, not once per earlier opening.
    QCOMPARE(log.count("Qt version: " + version), 1);
}

void TestWidgetDialogs::themeDialogLayout()
{
    bool checked = false;
    ModalScript script([&](QWidget *modal) {
        auto *dialog = qobject_cast<QDialog *>(modal);
        if (dialog == nullptr)
            return false;
        const auto labels = dialog->findChildren<QLabel *>();
        const auto *list = dialog->findChild<QListWidget *>();
        const auto *combo = dialog->findChild<QComboBox *>();
        QStringList styles;
        for (int i = 0; list != nullptr && i < list->count(); ++i)
            styles.append(list->item(i)->text());
        // The list offers every style from QStyleFactory with the first row current, and the combo
        // box offers Light, then Dark, with Light chosen.
        checked = dialog->windowTitle() == QStringLiteral("选择主题风格") && dialog->minimumSize() == QSize(300, 150)
                  && labels.size() == 2 && labels[0]->text() == QStringLiteral("选择主题:")
                  && labels[1]->text() == QStringLiteral("选择颜色:") && styles == QStyleFactory::keys()
                  && list->currentRow() == 0 && combo != nullptr && combo->count() == 2
                  && combo->itemText(0) == QStringLiteral("Light") && combo->itemText(1) == QStringLiteral("Dark")
                  && combo->currentIndex() == 0 && buttonWithText(dialog, "确定") != nullptr;
        // Rejected, so that the check alone decides the outcome.
        dialog->reject();
        return false;
    });
    QTest::mouseClick(w->ui->themeBtn, Qt::LeftButton);
    QVERIFY(checked);
}

void TestWidgetDialogs::themeDialogApplies()
{
    // Accepting with the preselected first row should leave the first style key active.
    const QString first = QStyleFactory::keys().first();
    // Dark first, then Light, so that the second pass checks switching back to the light scheme.
    for (const QString &scheme : {QStringLiteral("Dark"), QStringLiteral("Light")}) {
        ModalScript script([&](QWidget *modal) {
            auto *dialog = qobject_cast<QDialog *>(modal);
            if (dialog == nullptr)
                return false;
            dialog->findChild<QComboBox *>()->setCurrentText(scheme);
            buttonWithText(dialog, "确定")->click();
            return false;
        });
        QTest::mouseClick(w->ui->themeBtn, Qt::LeftButton);
        // Style names are compared case-insensitively.
        QCOMPARE(QApplication::style()->name().toLower(), first.toLower());
        QCOMPARE(isDark(), scheme == QLatin1String("Dark"));
    }
}

void TestWidgetDialogs::themeDialogRejectedChangesNothing()
{
    // Another style than the dialog's first one, so a change would show.
    const QString other = QStyleFactory::keys().last();
    // With a single style, the last key would equal the first, and a change of style could not
    // show.
    QVERIFY(QStyleFactory::keys().size() > 1);
    QApplication::setStyle(other);
    ModalScript script([&](QWidget *modal) {
        auto *dialog = qobject_cast<QDialog *>(modal);
        if (dialog != nullptr) {
            dialog->findChild<QComboBox *>()->setCurrentText("Dark");
            // Escape rejects the dialog, so Dark, though chosen, must not take effect.
            QTest::keyClick(dialog, Qt::Key_Escape);
        }
        return false;
    });
    QTest::mouseClick(w->ui->themeBtn, Qt::LeftButton);
    QCOMPARE(QApplication::style()->name().toLower(), other.toLower());
    // The palette is still expected to be light.
    QVERIFY(!isDark());
}

void TestWidgetDialogs::themeDialogWithoutSelectionChangesNothing()
{
    // Another style than the dialog's first one, so a change would show.
    const QString other = QStyleFactory::keys().last();
    QVERIFY(QStyleFactory::keys().size() > 1);
    QApplication::setStyle(other);
    ModalScript script([&](QWidget *modal) {
        auto *dialog = qobject_cast<QDialog *>(modal);
        if (dialog != nullptr) {
            // With no style row selected, pressing OK must change neither the style nor the colour
            // scheme.
            dialog->findChild<QListWidget *>()->clearSelection();
            dialog->findChild<QComboBox *>()->setCurrentText("Dark");
            buttonWithText(dialog, "确定")->click();
        }
        return false;
    });
    QTest::mouseClick(w->ui->themeBtn, Qt::LeftButton);
    QCOMPARE(QApplication::style()->name().toLower(), other.toLower());
    QVERIFY(!isDark());
}

QTEST_MAIN(TestWidgetDialogs)
#include "test_widget_dialogs.moc"
