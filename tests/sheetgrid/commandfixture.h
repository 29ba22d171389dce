#pragma once
// Helpers of the tests of the table's column, format and formula commands:
// columns written from and read back as lists of texts, and a driver for the
// commands' own modal dialogs with a watchdog that fails instead of hanging.

#include "sheetgrid/clevertablewidget.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QStringList>
#include <QTest>
#include <QTimer>

#include <functional>

namespace commandtest {

// Marks a cell without an item in the column lists below.
inline const QString NoItem = QStringLiteral("<none>");

// Places a cell item first and then sets its text, so a formula sees the table.
inline CleverTableWidgetItem *put(QTableWidget &table, int row, int col, const QString &text)
{
    auto *cell = new CleverTableWidgetItem();
    table.setItem(row, col, cell);
    cell->setText(text);
    return cell;
}

// Rows 0.. of the column get the texts; NoItem leaves a cell without an item.
inline void fillColumn(QTableWidget &table, int col, const QStringList &texts)
{
    for (int row = 0; row < texts.size(); ++row) {
        if (texts[row] != NoItem)
            put(table, row, col, texts[row]);
    }
}

// The texts (a formula's result) of every row of the column; NoItem where a cell has no item.
inline QStringList columnTexts(const QTableWidget &table, int col)
{
    QStringList texts;
    for (int row = 0; row < table.rowCount(); ++row) {
        const QTableWidgetItem *cell = table.item(row, col);
        texts << (cell != nullptr ? CleverTableWidgetItem::itemText(cell) : NoItem);
    }
    return texts;
}

inline CleverTableWidgetItem *cellAt(const QTableWidget &table, int row, int col)
{
    return dynamic_cast<CleverTableWidgetItem *>(table.item(row, col));
}

// Runs `act` on the dialog (or popup menu) of type T once its modal loop runs. The watchdog
// fails the running test and rejects every open modal dialog when no dialog
// came up or `act` left it open for `limitMs`, so a broken test ends instead
// of hanging. Create the driver just before the command that opens the dialog.
template <typename T>
class DialogDriver
{
public:
    explicit DialogDriver(std::function<void(T *)> act, int limitMs = 10000) : m_act(std::move(act))
    {
        m_poll.setInterval(5);
        QObject::connect(&m_poll, &QTimer::timeout, [this] { poll(); });
        m_poll.start();
        m_watchdog.setSingleShot(true);
        QObject::connect(&m_watchdog, &QTimer::timeout, [this] { expire(); });
        m_watchdog.start(limitMs);
    }
    DialogDriver(const DialogDriver &) = delete;
    DialogDriver &operator=(const DialogDriver &) = delete;

    // The dialog was found and `act` ran on it.
    bool ran = false;
    // The watchdog had to step in.
    bool expired = false;

private:
    void poll()
    {
        auto *dialog = qobject_cast<T *>(QApplication::activePopupWidget());
        if (dialog == nullptr)
            dialog = qobject_cast<T *>(QApplication::activeModalWidget());
        if (dialog == nullptr || !dialog->isVisible())
            return;
        m_poll.stop();
        ran = true;
        m_act(dialog);
    }
    void expire()
    {
        m_poll.stop();
        bool open = false;
        while (QWidget *popup = QApplication::activePopupWidget()) {
            open = true;
            popup->close();
            QApplication::processEvents();
            if (QApplication::activePopupWidget() == popup)
                break;
        }
        while (auto *modal = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
            open = true;
            modal->done(QDialog::Rejected);
            QApplication::processEvents();
            if (qobject_cast<QDialog *>(QApplication::activeModalWidget()) == modal)
                break; // it would not close: nothing more to do here
        }
        if (open || !ran) {
            expired = true;
            QTest::qFail(open ? "a modal dialog or menu stayed open" : "the dialog never came up", __FILE__, __LINE__);
        }
    }

    std::function<void(T *)> m_act;
    QTimer m_poll;
    QTimer m_watchdog;
};

} // namespace commandtest
