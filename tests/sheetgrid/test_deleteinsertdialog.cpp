// The delete and insert chooser: modes, texts, keys, the OK and Cancel paths
// and the one signal of each mode.

#include "sheetgrid/deleteinsertdialog.h"

#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// The four options in the order the tests index them, A to D, so index 0 is the first option and 3
// the last, matching the texts and keys checked in modes.
QList<QRadioButton *> options(const DeleteInsertDialog &dialog)
{
    return {dialog.radioButtonA, dialog.radioButtonB, dialog.radioButtonC, dialog.radioButtonD};
}

// Position of the first checked option in that order, or -1 when none is; no option starts
// checked, so -1 after a key means the key checked nothing.
int checkedIndex(const DeleteInsertDialog &dialog)
{
    const auto all = options(dialog);
    for (int i = 0; i < all.size(); ++i) {
        if (all[i]->isChecked())
            return i;
    }
    return -1;
}

// A click on the option's indicator: Qt takes clicks on a radio button only
// over its indicator and text, not over the rest of its width.
void clickOption(QRadioButton *option)
{
    // The point is 6 pixels from the left edge at half the height, which lands on the indicator
    // whatever width the layout gives the button.
    QTest::mouseClick(option, Qt::LeftButton, {}, QPoint(6, option->height() / 2));
}

// Builds a dialog of the given type and waits until its window is active, since key clicks reach
// the shortcuts only then; returns null if activation never comes, which each caller turns into a
// failed QVERIFY.
std::unique_ptr<DeleteInsertDialog> shown(const QString &type)
{
    auto dialog = std::make_unique<DeleteInsertDialog>(type);
    dialog->show();
    if (!QTest::qWaitForWindowActive(dialog.get()))
        return nullptr;
    return dialog;
}

} // namespace

class TestDeleteInsertDialog : public QObject
{
    Q_OBJECT

private slots:
    // Only "delete" in any letter case should give the delete texts; an empty or unknown type
    // falls back to the insert texts.
    void modes_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("deleting");
        QTest::newRow("delete") << "delete" << true;
        QTest::newRow("Delete") << "Delete" << true;
        QTest::newRow("DELETE") << "DELETE" << true;
        QTest::newRow("insert") << "insert" << false;
        QTest::newRow("Insert") << "Insert" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("other") << "remove" << false;
    }
    // Checks a dialog that is built but never shown: its stored type, titles, window flags, size,
    // option texts and keys in each mode.
    void modes()
    {
        QFETCH(QString, type);
        QFETCH(bool, deleting);
        DeleteInsertDialog dialog(type);
        // The type is kept exactly as given, case included, while the title depends only on
        // whether it matched delete.
        QCOMPARE(dialog.dialog_type, type);
        const QString title = deleting ? QStringLiteral("删除") : QStringLiteral("插入");
        QCOMPARE(dialog.dialog_typ_ch, title);
        QCOMPARE(dialog.windowTitle(), title);
        QCOMPARE(dialog.groupBox->title(), title);
        QVERIFY(dialog.groupBox->isFlat());
        // Built with no parent, so each test owns and destroys its own dialog.
        QCOMPARE(dialog.parent(), nullptr);
        // Qt adds the title hints that a window with a close button needs.
        QCOMPARE(dialog.windowType(), Qt::Drawer);
        QVERIFY(dialog.windowFlags().testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(!dialog.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!dialog.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
        // The size is compared exactly, so any change to the dialog's fixed size needs this value
        // changed too.
        QCOMPARE(dialog.size(), QSize(250, 150));
        const QStringList texts = deleting
                                      ? QStringList{"右侧单元格左移(L)", "下方单元格上移(U)", "整行(R)", "整列(C)"}
                                      : QStringList{"活动单元格右移(R)", "活动单元格下移(D)", "整行(R)", "整列(C)"};
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(options(dialog)[i]->text(), texts[i]);
            QCOMPARE(options(dialog)[i]->parentWidget(), dialog.groupBox);
            // No option starts checked, so OK without a click sends an empty message, as
            // okSendsTheCheckedOption expects.
            QVERIFY(!options(dialog)[i]->isChecked());
        }
        QCOMPARE(dialog.buttonOK->text(), QStringLiteral("确定"));
        QCOMPARE(dialog.buttonCancel->text(), QStringLiteral("取消"));
        const QList<QShortcut *> keys = dialog.findChildren<QShortcut *>();
        // Exactly four shortcuts are children of the dialog, one per option; an extra shortcut
        // anywhere in the dialog breaks this count.
        QCOMPARE(keys.size(), 4);
        const QStringList letters = deleting ? QStringList{"L", "U", "R", "C"} : QStringList{"R", "D", "R", "C"};
        // Shortcuts are paired with letters by position, which relies on findChildren listing them
        // in the order they were created; in insert mode two of them share R.
        for (int i = 0; i < 4; ++i)
            QCOMPARE(keys[i]->key(), QKeySequence(letters[i]));
    }

    // Five rows per mode: -1 for no click, named "none" with an empty expected message, then 0 to
    // 3 named A to D with that option's message; i = 2 in delete mode gives row "delete C"
    // expecting "Delete Selected Rows".
    void okSendsTheCheckedOption_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("option");
        QTest::addColumn<QString>("message");
        const QStringList del = {"Move Left", "Move Up", "Delete Selected Rows", "Delete Selected Cols"};
        const QStringList ins = {"Move Right", "Move Down", "Insert Rows Above", "Insert Cols Left"};
        for (int i = -1; i < 4; ++i) {
            const QByteArray which = i < 0 ? QByteArray("none") : QByteArray(1, char('A' + i));
            QTest::newRow(("delete " + which).constData()) << "delete" << i << (i < 0 ? QString() : del[i]);
            QTest::newRow(("insert " + which).constData()) << "insert" << i << (i < 0 ? QString() : ins[i]);
        }
    }
    // Shows the dialog, clicks the option if any, presses OK, and checks that exactly one signal
    // of the dialog's own mode came with the option's message and that the dialog then hid.
    void okSendsTheCheckedOption()
    {
        QFETCH(QString, type);
        QFETCH(int, option);
        QFETCH(QString, message);
        auto dialog = shown(type);
        QVERIFY(dialog);
        QSignalSpy del(dialog.get(), &DeleteInsertDialog::DelSignal);
        QSignalSpy ins(dialog.get(), &DeleteInsertDialog::InsertSignal);
        // The receiver runs while the dialog is still on screen.
        bool visibleInReceiver = false;
        // Recording visibility at the moment the signal arrives tells emit-then-hide apart from
        // hide-then-emit, which the spies alone cannot.
        const auto receiver = [&](const QString &) { visibleInReceiver = dialog->isVisible(); };
        connect(dialog.get(), &DeleteInsertDialog::DelSignal, this, receiver);
        connect(dialog.get(), &DeleteInsertDialog::InsertSignal, this, receiver);
        if (option >= 0)
            clickOption(options(*dialog)[option]);
        QTest::mouseClick(dialog->buttonOK, Qt::LeftButton);
        // Only the types "delete" and "insert" appear in these rows, so an exact comparison is
        // enough to pick the spy that must fire.
        QSignalSpy &sent = type == QLatin1String("delete") ? del : ins;
        QSignalSpy &silent = type == QLatin1String("delete") ? ins : del;
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().first().toString(), message);
        QCOMPARE(silent.size(), 0);
        QVERIFY(visibleInReceiver);
        // After OK the dialog is hidden as well, so OK both sends and closes.
        QVERIFY(!dialog->isVisible());
    }

    // Each row lists keys pressed in order and the option expected checked after the last, as an
    // index from checkedIndex.
    void deleteKeys_data()
    {
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<int>("checked");
        QTest::newRow("L") << QList<int>{Qt::Key_L} << 0;
        QTest::newRow("U") << QList<int>{Qt::Key_U} << 1;
        QTest::newRow("R") << QList<int>{Qt::Key_R} << 2;
        QTest::newRow("C") << QList<int>{Qt::Key_C} << 3;
        // A later key moves the check, since the options share one group box and exclude each
        // other.
        QTest::newRow("C then L") << QList<int>{Qt::Key_C, Qt::Key_L} << 0;
        // Pressing a key whose option is already checked leaves it checked rather than clearing
        // it.
        QTest::newRow("U twice stays checked") << QList<int>{Qt::Key_U, Qt::Key_U} << 1;
    }
    void deleteKeys()
    {
        QFETCH(QList<int>, keys);
        QFETCH(int, checked);
        auto dialog = shown("delete");
        QVERIFY(dialog);
        QSignalSpy del(dialog.get(), &DeleteInsertDialog::DelSignal);
        for (int key : keys)
            QTest::keyClick(dialog.get(), Qt::Key(key));
        QCOMPARE(checkedIndex(*dialog), checked);
        QVERIFY(del.isEmpty()); // a key only checks its option
        // Keys never close the dialog.
        QVERIFY(dialog->isVisible());
    }

    void insertKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("checked");
        // In insert mode options A and C both have the shortcut R; Qt treats a key held by two
        // shortcuts as ambiguous and activates neither, so nothing is checked.
        QTest::newRow("R is ambiguous") << int(Qt::Key_R) << -1;
        QTest::newRow("D") << int(Qt::Key_D) << 1;
        QTest::newRow("C") << int(Qt::Key_C) << 3;
    }
    void insertKeys()
    {
        QFETCH(int, key);
        QFETCH(int, checked);
        auto dialog = shown("insert");
        QVERIFY(dialog);
        QTest::keyClick(dialog.get(), Qt::Key(key));
        QCOMPARE(checkedIndex(*dialog), checked);
    }

    // How the dialog is left without OK: 0 is the Cancel button, 1 the Escape key, 2 a call to
    // close().
    void endingsWithoutOk_data()
    {
        QTest::addColumn<int>("how");
        QTest::newRow("Cancel") << 0;
        QTest::newRow("Esc") << 1;
        QTest::newRow("close button") << 2;
    }
    void endingsWithoutOk()
    {
        QFETCH(int, how);
        // Each row runs both modes, with a fresh dialog for each.
        for (const char *type : {"delete", "insert"}) {
            auto dialog = shown(type);
            QVERIFY(dialog);
            QSignalSpy del(dialog.get(), &DeleteInsertDialog::DelSignal);
            QSignalSpy ins(dialog.get(), &DeleteInsertDialog::InsertSignal);
            // An option is checked first, so each ending is shown to discard a real choice, not
            // just an empty one.
            clickOption(dialog->radioButtonD);
            QVERIFY(dialog->radioButtonD->isChecked());
            if (how == 0)
                QTest::mouseClick(dialog->buttonCancel, Qt::LeftButton);
            else if (how == 1)
                QTest::keyClick(dialog.get(), Qt::Key_Escape);
            else
                dialog->close();
            QVERIFY(!dialog->isVisible());
            QVERIFY(del.isEmpty());
            // Neither signal fires on any of these endings, in either mode.
            QVERIFY(ins.isEmpty());
        }
    }
};

QTEST_MAIN(TestDeleteInsertDialog)
#include "test_deleteinsertdialog.moc"
