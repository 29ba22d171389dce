#pragma once
// Helpers shared by the table tests: a log of the table's signals in the
// order they came, and a capture of the debug lines the table writes.

#include "sheetgrid/clevertablewidget.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// Records the four signals of one table in one list, so tests see their order.
class SignalLog
{
public:
    explicit SignalLog(CleverTableWidget *table)
    {
        QObject::connect(table, &CleverTableWidget::ContentsChangeSignal, table, [this](int r, int c) {
            entries << QStringLiteral("contents(%1,%2)").arg(r).arg(c);
        });
        QObject::connect(table, &CleverTableWidget::ItemSelectionSignal, table,
                         [this] { entries << QStringLiteral("selection"); });
        QObject::connect(table, &CleverTableWidget::ItemTextChangedSignal, table,
                         [this](CleverTableWidgetItem *item, const QString &text) {
                             items << item;
                             entries << QStringLiteral("changed:") + text;
                         });
        QObject::connect(table, &CleverTableWidget::ItemTextFinishedSignal, table,
                         [this](CleverTableWidgetItem *item, const QString &text) {
                             items << item;
                             entries << QStringLiteral("finished:") + text;
                         });
    }
    int count(const QString &prefix) const
    {
        int n = 0;
        for (const QString &e : entries)
            n += e.startsWith(prefix) ? 1 : 0;
        return n;
    }
    QStringList entries;
    QList<CleverTableWidgetItem *> items;
};

// Collects debug lines while alive; other messages pass on to the previous handler.
class DebugCapture
{
public:
    DebugCapture()
    {
        current() = this;
        m_previous = qInstallMessageHandler(&DebugCapture::handle);
    }
    ~DebugCapture()
    {
        qInstallMessageHandler(m_previous);
        current() = nullptr;
    }
    DebugCapture(const DebugCapture &) = delete;
    DebugCapture &operator=(const DebugCapture &) = delete;

    int count(const QString &line) const { return static_cast<int>(lines.count(line)); }
    QStringList lines;

private:
    static DebugCapture *&current()
    {
        static DebugCapture *capture = nullptr;
        return capture;
    }
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        DebugCapture *capture = current();
        if (capture != nullptr && type == QtDebugMsg) {
            capture->lines << message;
            return;
        }
        if (capture != nullptr && capture->m_previous != nullptr)
            capture->m_previous(type, context, message);
    }
    QtMessageHandler m_previous = nullptr;
};
