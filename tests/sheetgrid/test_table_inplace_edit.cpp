// In-place editing: double click, raw text in the editor, the two relays,
// committing through the cell item, Escape, read-only tables, and items that
// disappear while their editor is open.

#include "sheetgrid/clevertablewidget.h"
#include "tablefixture.h"
#include "../showactive.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QShortcut>
#include <QSignalSpy>
#include <QTest>

#include <memory>

// Each test gets a fresh table from init and loses it in cleanup, so no editor, item, log or
// shortcut state carries over from one test function to the next.
class TestTableInplaceEdit : public QObject
{
    Q_OBJECT

private:
    // Held here so cleanup can destroy the table, and any editor still open on it, before the next
    // init builds a new one.
    std::unique_ptr<CleverTableWidget> table;

    // The point is in viewport coordinates, which is what the mouse helpers sent to
    // table->viewport() expect.
    QPoint cellCentre(int row, int col) const
    {
        return table->visualRect(table->model()->index(row, col)).center();
    }
    void doubleClick(int row, int col)
    {
        // The view acts on a double click only on the cell the press went to.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, cellCentre(row, col));
        QTest::mouseDClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, cellCentre(row, col));
    }
    // Returns nullptr when no line edit under the viewport is visible, and the tests use that to
    // tell that the view has closed its editor; hidden line edits are skipped.
    QLineEdit *openEditor() const
    {
        // The one editor the view shows (tests make sure no other line edit lives).
        for (QLineEdit *edit : table->viewport()->findChildren<QLineEdit *>()) {
            if (edit->isVisible())
                return edit;
        }
        return nullptr;
    }

private slots:
    // The table is shown active and given the focus so that key clicks sent to it reach its edit
    // triggers and shortcuts; QVERIFY leaves the test early if the window cannot be made active.
    void init()
    {
        // The tests address rows 0 to 4 and columns 0 to 2 of this table.
        table = std::make_unique<CleverTableWidget>(nullptr, 5, 3);
        table->resize(400, 300);
        QVERIFY(testdisplay::showActive(table.get()));
        table->setFocus();
    }
    void cleanup() { table.reset(); }

    // A double click on a cell with no item must leave a CleverTableWidgetItem there, log the
    // replacement and the open editor exactly once each, and start the editor with no text.
    void emptyCellGetsCellItemAndEmptyEditor()
    {
        // Captures the debug output of the steps that follow so its lines can be counted below.
        DebugCapture debug;
        doubleClick(2, 0);
        auto *cell = dynamic_cast<CleverTableWidgetItem *>(table->item(2, 0));
        QVERIFY(cell != nullptr);
        QCOMPARE(debug.count(QStringLiteral("Replace item (2, 0) with CTWItem")), 1);
        QCOMPARE(debug.count(QStringLiteral("Editor is open for item (2, 0)")), 1);
        QLineEdit *editor = openEditor();
        QVERIFY(editor != nullptr);
        QCOMPARE(editor->text(), QString());
    }

    // Rows cover a plain QTableWidgetItem holding a number or a formula, and a cell item holding a
    // formula over A1; in each row the editor must show the raw text unchanged.
    void editorShowsRawText_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<bool>("plain");
        QTest::addColumn<QString>("editorText");
        QTest::newRow("plain item 12") << "12" << true << "12";
        QTest::newRow("plain item formula") << "=1+2" << true << "=1+2";
        QTest::newRow("cell item formula over A1") << "=A1*2" << false << "=A1*2";
    }
    void editorShowsRawText()
    {
        QFETCH(QString, raw);
        QFETCH(bool, plain);
        QFETCH(QString, editorText);
        // A1 holds 3 so the formula over A1 has a value to evaluate; the editor must still show
        // the formula and not that value.
        table->setItem(0, 0, new CleverTableWidgetItem(QStringLiteral("3")));
        if (plain) {
            // Put a plain item in without the table replacing it first.
            table->blockSignals(true);
            table->setItem(1, 1, new QTableWidgetItem(raw));
            table->blockSignals(false);
        } else {
            table->setItem(1, 1, new CleverTableWidgetItem());
            // The formula is stored with setText on the cell item rather than through the
            // constructor; its raw text must come back exactly as given.
            dynamic_cast<CleverTableWidgetItem *>(table->item(1, 1))->setText(raw);
        }
        // The double click is what has to turn a plain item into a cell item, and rawText must
        // then equal the text the plain item held.
        doubleClick(1, 1);
        auto *cell = dynamic_cast<CleverTableWidgetItem *>(table->item(1, 1));
        QVERIFY(cell != nullptr);
        QCOMPARE(cell->rawText(), raw);
        QVERIFY(openEditor() != nullptr);
        QCOMPARE(openEditor()->text(), editorText);
    }

    // At two decimals the cell shows 3.14, while the editor opened by a double click must get the
    // full 3.14159, so editing does not drop digits.
    void formattedCellEditsRawNumber()
    {
        auto *cell = new CleverTableWidgetItem(QStringLiteral("3.14159"));
        table->setItem(0, 1, cell);
        cell->setFormat(2);
        QCOMPARE(cell->displayText(), QStringLiteral("3.14"));
        doubleClick(0, 1);
        QCOMPARE(openEditor()->text(), QStringLiteral("3.14159"));
    }

    void typingRelaysEveryChangeThenEnterFinishes()
    {
        // The log records the table's relays as "changed:<text>" and "finished:<text>" entries,
        // together with the item each relay came with.
        SignalLog log(table.get());
        doubleClick(3, 2);
        QVERIFY(openEditor() != nullptr);
        QCOMPARE(log.count(QStringLiteral("changed:")), 0); // putting the raw text in is silent
        auto *cell = dynamic_cast<CleverTableWidgetItem *>(table->item(3, 2));
        // Typing "50" relays one change per character, first "5" and then "50", before Return
        // relays the finish.
        QTest::keyClicks(openEditor(), QStringLiteral("50"));
        QTest::keyClick(openEditor(), Qt::Key_Return);
        QCoreApplication::processEvents();
        QStringList relayed;
        for (const QString &e : log.entries) {
            if (e.startsWith(QStringLiteral("changed:")) || e.startsWith(QStringLiteral("finished:")))
                relayed << e;
        }
        // Qt's line edit reports the end of editing on Return and again when it
        // loses the focus as the view closes it: each report is relayed.
        QVERIFY(relayed.size() >= 3);
        QCOMPARE(relayed.mid(0, 3), QStringList({"changed:5", "changed:50", "finished:50"}));
        // Any end-of-edit report after the first must repeat the same text.
        for (const QString &e : relayed.mid(3))
            QCOMPARE(e, QStringLiteral("finished:50"));
        // Every relay must name the very cell item that was at (3, 2) when the editor opened.
        for (CleverTableWidgetItem *item : log.items)
            QCOMPARE(item, cell);
    }

    void commitGoesThroughCellItem()
    {
        // What the cell shows is what it stores: a typed formula is evaluated.
        table->setItem(0, 0, new CleverTableWidgetItem(QStringLiteral("3")));
        // A1 holds 3, so the formula =A1*2 typed into A2 must be kept as raw text while both text
        // and display become 6.0.
        doubleClick(1, 0);
        QLineEdit *editor = openEditor();
        editor->clear();
        QTest::keyClicks(editor, QStringLiteral("=A1*2"));
        QTest::keyClick(editor, Qt::Key_Return);
        // QTRY_VERIFY keeps processing events until the view has closed the editor, so the commit
        // has taken place before the checks below.
        QTRY_VERIFY(openEditor() == nullptr);
        auto *cell = dynamic_cast<CleverTableWidgetItem *>(table->item(1, 0));
        QVERIFY(cell != nullptr);
        QCOMPARE(cell->rawText(), QStringLiteral("=A1*2"));
        QCOMPARE(cell->text(), QStringLiteral("6.0"));
        QCOMPARE(cell->displayText(), QStringLiteral("6.0"));
    }

    void everyFinishedReportCarriesTheTypedText()
    {
        // Committing the formula makes the view refill the still open editor
        // from the cell; the editor must keep the typed formula, so a later
        // end-of-edit report (the focus leaving as the editor closes) carries
        // the formula and never its result.
        table->setItem(3, 1, new CleverTableWidgetItem(QStringLiteral("1.1")));
        // B4 holds 1.1, so the committed formula evaluates to 11.0; the log is cleared after the
        // typing, so only reports from Return onwards are checked.
        SignalLog log(table.get());
        doubleClick(3, 0);
        // QPointer turns null if the editor is deleted, so later checks cannot touch a destroyed
        // widget.
        QPointer<QLineEdit> editor = openEditor();
        QVERIFY(editor);
        QTest::keyClicks(editor, QStringLiteral("=B4*10"));
        log.entries.clear();
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_VERIFY(openEditor() == nullptr);
        QCoreApplication::processEvents();
        auto *cell = dynamic_cast<CleverTableWidgetItem *>(table->item(3, 0));
        QVERIFY(cell != nullptr);
        QCOMPARE(cell->rawText(), QStringLiteral("=B4*10"));
        QCOMPARE(cell->text(), QStringLiteral("11.0"));
        QStringList finished;
        for (const QString &e : log.entries) {
            if (e.startsWith(QStringLiteral("finished:")))
                finished << e;
        }
        QVERIFY(!finished.isEmpty());
        for (const QString &e : finished)
            QCOMPARE(e, QStringLiteral("finished:=B4*10"));
    }

    void reportAfterTheCommitRelaysTheTypedText()
    {
        // The commit of the typed formula changes the cell while its editor is
        // still open; the editor keeps the formula, so an end-of-edit report
        // that follows the commit relays the formula again, not "3.0".
        table->setItem(0, 0, new CleverTableWidgetItem(QStringLiteral("2")));
        doubleClick(1, 0);
        QPointer<QLineEdit> editor = openEditor();
        QVERIFY(editor);
        QTest::keyClicks(editor, QStringLiteral("=A1+1"));
        // The log starts after the typing, so only the report emitted by hand below is counted.
        SignalLog log(table.get());
        // Calling setItemText directly commits while the editor is still open; A1 holds 2, so the
        // cell's display becomes 3.0.
        CleverTableWidgetItem::setItemText(table->item(1, 0), QStringLiteral("=A1+1"));
        QCOMPARE(table->item(1, 0)->data(Qt::DisplayRole).toString(), QStringLiteral("3.0"));
        QVERIFY(editor);
        QCOMPARE(editor->text(), QStringLiteral("=A1+1"));
        // Emitting editingFinished by hand plays the end-of-edit report that follows a commit;
        // exactly one finished entry, carrying the formula, must result.
        emit editor->editingFinished();
        QCOMPARE(log.count(QStringLiteral("finished:")), 1);
        QCOMPARE(log.entries.last(), QStringLiteral("finished:=A1+1"));
    }

    // In each row, shown is both what the cell displays and what the F2 editor opens on: =1+2
    // shows 3, and 3.14159 at two decimals shows 3.14.
    void untouchedEditorStoresNothing_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<int>("decimals"); // -1: no number format
        QTest::addColumn<QString>("shown");
        QTest::newRow("formula") << "=1+2" << -1 << "3";
        QTest::newRow("formatted number") << "3.14159" << 2 << "3.14";
    }
    void untouchedEditorStoresNothing()
    {
        // The edit key opens the view's editor on what the cell shows; leaving
        // it unchanged must not write that over the formula or the exact number.
        QFETCH(QString, raw);
        QFETCH(int, decimals);
        QFETCH(QString, shown);
        auto *cell = new CleverTableWidgetItem(raw);
        table->setItem(0, 0, cell);
        if (decimals >= 0)
            cell->setFormat(decimals);
        // F2 is the edit key; unlike the double click, it opens the editor on the shown text, as
        // the comparison below checks.
        table->setCurrentCell(0, 0);
        QTest::keyClick(table.get(), Qt::Key_F2);
        QLineEdit *editor = openEditor();
        QVERIFY(editor != nullptr);
        QCOMPARE(editor->text(), shown);
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_VERIFY(openEditor() == nullptr);
        // The item must be the same object afterwards, with its raw text and display unchanged, so
        // Return on an untouched editor writes nothing.
        QCOMPARE(table->item(0, 0), cell);
        QCOMPARE(cell->rawText(), raw);
        QCOMPARE(cell->displayText(), shown);
    }

    void typingOnSelectedCellStartsEditAndCommits()
    {
        // Qt's own key trigger: no relays, but what is typed is stored through the cell item.
        SignalLog log(table.get());
        table->setItem(0, 0, new CleverTableWidgetItem(QStringLiteral("=1+2")));
        table->setCurrentCell(0, 0);
        // A key press on the current cell opens the editor with that key's text in place of the
        // formula =1+2; after Return both raw text and text are 7.
        QTest::keyClick(table.get(), Qt::Key_7);
        QLineEdit *editor = openEditor();
        QVERIFY(editor != nullptr);
        QCOMPARE(editor->text(), QStringLiteral("7"));
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_VERIFY(openEditor() == nullptr);
        auto *cell = dynamic_cast<CleverTableWidgetItem *>(table->item(0, 0));
        QCOMPARE(cell->rawText(), QStringLiteral("7"));
        QCOMPARE(cell->text(), QStringLiteral("7"));
        QCOMPARE(log.count(QStringLiteral("changed:")) + log.count(QStringLiteral("finished:")), 0);
    }

    // Escape after typing 9 must close the editor without a finished relay and leave the cell at
    // 7, both raw and shown.
    void escapeCancels()
    {
        SignalLog log(table.get());
        table->setItem(0, 0, new CleverTableWidgetItem(QStringLiteral("7")));
        doubleClick(0, 0);
        QLineEdit *editor = openEditor();
        QTest::keyClicks(editor, QStringLiteral("9"));
        QTest::keyClick(editor, Qt::Key_Escape);
        QTRY_VERIFY(openEditor() == nullptr);
        // Processing events lets any late end-of-edit report arrive before the log is checked.
        QCoreApplication::processEvents();
        QCOMPARE(log.count(QStringLiteral("finished:")), 0);
        auto *cell = dynamic_cast<CleverTableWidgetItem *>(table->item(0, 0));
        QCOMPARE(cell->rawText(), QStringLiteral("7"));
        QCOMPARE(cell->displayText(), QStringLiteral("7"));
    }

    // A second editor on the same cell must relay each typed change once; the first editor must
    // add no second changed entry.
    void secondDoubleClickRelaysOnce()
    {
        SignalLog log(table.get());
        doubleClick(1, 1);
        QTest::keyClick(openEditor(), Qt::Key_Return);
        QTRY_VERIFY(openEditor() == nullptr);
        doubleClick(1, 1);
        // Clearing the log after the editor opens keeps only the entries caused by the one typed
        // character.
        log.entries.clear();
        QTest::keyClicks(openEditor(), QStringLiteral("x"));
        QCOMPARE(log.count(QStringLiteral("changed:")), 1);
    }

    void keysInTheEditorStayInTheEditor()
    {
        // The table's shortcuts act only while the table itself has the focus.
        QApplication::clipboard()->setText(QStringLiteral("pasted"));
        // The spies count activations of the table's shortcuts short_c_v and short_del while
        // Ctrl+V and Delete are pressed inside the editor.
        QSignalSpy paste(table->short_c_v, &QShortcut::activated);
        QSignalSpy del(table->short_del, &QShortcut::activated);
        doubleClick(1, 1);
        QLineEdit *editor = openEditor();
        QVERIFY(editor != nullptr);
        QTRY_VERIFY(editor->hasFocus());
        QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
        QTest::keyClick(editor, Qt::Key_Home);
        QTest::keyClick(editor, Qt::Key_Delete);
        // Cell (1, 1) starts empty, so Ctrl+V puts "pasted" into the editor, Home goes to its
        // start and Delete removes the "p", leaving "asted"; a shortcut firing instead would show
        // in the spies.
        QCOMPARE(editor->text(), QStringLiteral("asted"));
        QCOMPARE(paste.count(), 0);
        QCOMPARE(del.count(), 0);
    }

    // After disable_editing, a double click must open no editor, create no item at (1, 1), log
    // neither debug line and relay nothing.
    void readOnlyTableOpensNoEditor()
    {
        table->disable_editing();
        SignalLog log(table.get());
        DebugCapture debug;
        doubleClick(1, 1);
        QVERIFY(openEditor() == nullptr);
        QVERIFY(table->item(1, 1) == nullptr);
        for (const QString &line : debug.lines) {
            QVERIFY2(!line.startsWith(QStringLiteral("Replace item")), qPrintable(line));
            QVERIFY2(!line.startsWith(QStringLiteral("Editor is open")), qPrintable(line));
        }
        QCOMPARE(log.count(QStringLiteral("changed:")) + log.count(QStringLiteral("finished:")), 0);
    }

    // A new table starts with the double click, edit key and any key triggers; disable_editing
    // clears them all, while enable_editing gives back only the double click.
    void editingSwitchesSetTriggers()
    {
        QCOMPARE(table->editTriggers(), QAbstractItemView::EditTriggers(QAbstractItemView::DoubleClicked
                                                                         | QAbstractItemView::EditKeyPressed
                                                                         | QAbstractItemView::AnyKeyPressed));
        table->disable_editing();
        QVERIFY(!table->is_editable());
        QCOMPARE(table->editTriggers(), QAbstractItemView::EditTriggers(QAbstractItemView::NoEditTriggers));
        table->enable_editing();
        QVERIFY(table->is_editable());
        QCOMPARE(table->editTriggers(), QAbstractItemView::EditTriggers(QAbstractItemView::DoubleClicked));
        // Typing on a selected cell no longer starts an edit.
        table->setCurrentCell(0, 0);
        QTest::keyClick(table.get(), Qt::Key_5);
        QVERIFY(openEditor() == nullptr);
    }

    // Once the item under an open editor is replaced, that editor must relay nothing, not even for
    // typing and Return that come afterwards.
    void replacedItemIsNeverReported()
    {
        SignalLog log(table.get());
        doubleClick(2, 2);
        QPointer<QLineEdit> editor = openEditor();
        QVERIFY(editor);
        // A command replaces the item while its editor stays open.
        table->setItem(2, 2, new CleverTableWidgetItem(QStringLiteral("new")));
        QTest::keyClicks(editor, QStringLiteral("a"));
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
        QCOMPARE(log.count(QStringLiteral("changed:")), 0);
        QCOMPARE(log.count(QStringLiteral("finished:")), 0);
    }

    // Removing the row under an open editor may delete the editor, which QPointer reveals; either
    // way no relay may appear.
    void removedRowIsNeverReported()
    {
        SignalLog log(table.get());
        doubleClick(4, 0);
        QPointer<QLineEdit> editor = openEditor();
        QVERIFY(editor);
        table->removeRow(4);
        if (editor) {
            QTest::keyClicks(editor, QStringLiteral("a"));
            QTest::keyClick(editor, Qt::Key_Return);
        }
        QCoreApplication::processEvents();
        QCOMPARE(log.count(QStringLiteral("finished:")), 0);
        QCOMPARE(log.count(QStringLiteral("changed:")), 0);
    }

    // Writing a list into the table while an editor holds typed text must close the editor without
    // a finished relay and leave the loaded text at (0, 0), not the typed one.
    void bulkChangeClosesEditorWithoutCommit()
    {
        SignalLog log(table.get());
        doubleClick(0, 0);
        QTest::keyClicks(openEditor(), QStringLiteral("typed"));
        log.entries.clear();
        // The list has one row of one value, so only cell (0, 0) is written.
        CleverTableWidget::write_dim2_list_to_table({{QStringLiteral("loaded")}}, table.get());
        QTRY_VERIFY(openEditor() == nullptr);
        QCoreApplication::processEvents();
        QCOMPARE(log.count(QStringLiteral("finished:")), 0);
        QCOMPARE(CleverTableWidgetItem::itemText(table->item(0, 0)), QStringLiteral("loaded"));
    }

    void editorTakenFromDelegateNotFromStaleChild()
    {
        // A dying line edit lying around among the table's children must not be
        // taken for the new editor.
        auto *stale = new QLineEdit(table->viewport());
        stale->setText(QStringLiteral("stale"));
        SignalLog log(table.get());
        table->setItem(1, 2, new CleverTableWidgetItem(QStringLiteral("abc")));
        doubleClick(1, 2);
        QCOMPARE(stale->text(), QStringLiteral("stale"));
        QLineEdit *editor = nullptr;
        // Any line edit under the viewport other than stale is taken as the view's editor; stale
        // must keep its text and the relay must carry the real editor's "abcd".
        for (QLineEdit *edit : table->viewport()->findChildren<QLineEdit *>()) {
            if (edit != stale)
                editor = edit;
        }
        QVERIFY(editor != nullptr);
        QCOMPARE(editor->text(), QStringLiteral("abc"));
        QTest::keyClicks(editor, QStringLiteral("d"));
        QCOMPARE(log.entries.last(), QStringLiteral("changed:abcd"));
        // The stale line edit is deleted here; otherwise it would only go with the viewport in
        // cleanup.
        delete stale;
    }
};

// QTEST_MAIN builds the application object the widgets need and runs each private slot as a test,
// with init before and cleanup after it.
QTEST_MAIN(TestTableInplaceEdit)
#include "test_table_inplace_edit.moc"
