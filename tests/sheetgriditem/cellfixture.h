#pragma once
// Small helpers shared by the cell item tests: a plain Qt table to put cells
// into, and a capture of the debug lines the cell item writes.

#include <QStringList>
#include <QTableWidget>
#include <QtGlobal>

#include <memory>

#include "sheetgriditem/clevertablewidgetitem.h"

// Collects qDebug() lines while alive; restores the previous handler after.
class DebugCapture
{
public:
    DebugCapture()
    {
        s_lines = &m_lines;
        m_previous = qInstallMessageHandler(&DebugCapture::handler);
    }
    ~DebugCapture()
    {
        qInstallMessageHandler(m_previous);
        s_lines = nullptr;
    }
    DebugCapture(const DebugCapture &) = delete;
    DebugCapture &operator=(const DebugCapture &) = delete;

    const QStringList &lines() const { return m_lines; }
    void clear() { m_lines.clear(); }

private:
    static void handler(QtMsgType type, const QMessageLogContext &, const QString &message)
    {
        if (type == QtDebugMsg && s_lines)
            s_lines->append(message);
    }

    QStringList m_lines;
    QtMessageHandler m_previous = nullptr;
    static inline QStringList *s_lines = nullptr;
};

// Puts a cell item holding `text` at `label` of `table`; the item is put into
// the table first so that a formula sees the table's other cells.
inline CleverTableWidgetItem *putCell(QTableWidget &table, const QString &label, const QString &text)
{
    const CellIndex at = CleverTableWidgetItem::label2index(label).value();
    auto *item = new CleverTableWidgetItem();
    table.setItem(at.row, at.col, item);
    item->setText(text);
    return item;
}

inline CleverTableWidgetItem *cellAt(QTableWidget &table, const QString &label)
{
    const CellIndex at = CleverTableWidgetItem::label2index(label).value();
    return dynamic_cast<CleverTableWidgetItem *>(table.item(at.row, at.col));
}
