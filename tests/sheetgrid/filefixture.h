#pragma once
// Helpers for the table file tests: scripted message boxes, files in a
// temporary folder, the sheet chooser driven through its real dialog, and
// the system's python3 for checks by readers and writers nobody here wrote.

#include "sheetgrid/clevertablewidget.h"
#include "sheetgrid/dialogseam.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <initializer_list>

namespace filetest {

inline void put(CleverTableWidget &table, int row, int col, const QString &text)
{
    table.setItem(row, col, new CleverTableWidgetItem(text));
}

inline QString cell(const CleverTableWidget &table, int row, int col)
{
    return CleverTableWidgetItem::itemText(table.item(row, col));
}

// Records every message box the seam is asked for and answers OK.
class BoxLog
{
public:
    BoxLog()
    {
        dialogseam::setMessageHandler([this](QWidget *parent, const dialogseam::MessageRequest &request) {
            parents.append(parent);
            boxes.append(request);
            return QMessageBox::Ok;
        });
    }
    ~BoxLog() { dialogseam::setMessageHandler({}); }
    BoxLog(const BoxLog &) = delete;
    BoxLog &operator=(const BoxLog &) = delete;

    QList<dialogseam::MessageRequest> boxes;
    QList<QWidget *> parents;
};

// The table's load and save methods of a file format: "csv", "xlsx" or "xls".
struct FormatMethods
{
    void (CleverTableWidget::*load)(const QString &path);
    void (CleverTableWidget::*save)(const QString &path);
};

inline FormatMethods formatMethods(const QString &format)
{
    if (format == QStringLiteral("csv"))
        return {&CleverTableWidget::load_csv, &CleverTableWidget::save_csv};
    if (format == QStringLiteral("xlsx"))
        return {&CleverTableWidget::load_excel, &CleverTableWidget::save_excel};
    return {&CleverTableWidget::load_excel03, &CleverTableWidget::save_excel03};
}

// A text of exactly these UTF-16 units, also where a surrogate lacks its
// partner (which no string literal may hold).
inline QString units(std::initializer_list<char16_t> list)
{
    return QString(reinterpret_cast<const QChar *>(list.begin()), qsizetype(list.size()));
}

inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The Debian interpreter, where the workbook modules are installed.
inline QString pythonProgram()
{
#ifdef KURVIX_PYTHON3
    return QStringLiteral(KURVIX_PYTHON3);
#else
    return QStringLiteral("/usr/bin/python3");
#endif
}

// Runs `script` with `args`; returns its standard output, or sets `error`.
inline QByteArray runPython(const QString &script, const QStringList &args, QString *error)
{
    QProcess process;
    process.start(pythonProgram(), QStringList{QStringLiteral("-c"), script} + args);
    if (!process.waitForStarted(30000)) {
        *error = QStringLiteral("python3 did not start");
        return {};
    }
    process.closeWriteChannel();
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        *error = QStringLiteral("python3 did not finish");
        return {};
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        *error = QString::fromUtf8(process.readAllStandardError());
        return {};
    }
    error->clear();
    return process.readAllStandardOutput();
}

// Answers the next sheet chooser through its real widgets: records what it
// showed, then runs `act` on it. A watchdog rejects a dialog left open, so a
// test fails instead of hanging.
class ChooserDriver
{
public:
    explicit ChooserDriver(std::function<void(QDialog *)> act, int watchdogMs = 10000) : m_act(std::move(act))
    {
        QObject::connect(&m_poll, &QTimer::timeout, [this] { poll(); });
        m_poll.start(5);
        m_watchdog.setSingleShot(true);
        QObject::connect(&m_watchdog, &QTimer::timeout, [this] {
            m_poll.stop();
            if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
                timedOut = true;
                dialog->reject();
            }
        });
        m_watchdog.start(watchdogMs);
    }

    bool seen = false;
    bool timedOut = false;
    QString title;
    QString label;
    QStringList items;
    int startRow = -1;
    QWidget *parent = nullptr;

private:
    void poll()
    {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (dialog == nullptr || !dialog->isVisible())
            return;
        auto *list = dialog->findChild<QListWidget *>(QStringLiteral("sheet_list"));
        if (list == nullptr)
            return;
        m_poll.stop();
        seen = true;
        title = dialog->windowTitle();
        if (auto *text = dialog->findChild<QLabel *>(QStringLiteral("label")))
            label = text->text();
        for (int i = 0; i < list->count(); ++i)
            items.append(list->item(i)->text());
        startRow = list->currentRow();
        parent = dialog->parentWidget();
        m_act(dialog);
    }

    std::function<void(QDialog *)> m_act;
    QTimer m_poll;
    QTimer m_watchdog;
};

// Actions for ChooserDriver.
inline std::function<void(QDialog *)> pickRow(int row)
{
    return [row](QDialog *dialog) {
        auto *list = dialog->findChild<QListWidget *>(QStringLiteral("sheet_list"));
        if (row >= 0)
            list->setCurrentRow(row);
        auto *box = dialog->findChild<QDialogButtonBox *>(QStringLiteral("button_box"));
        QTest::mouseClick(box->button(QDialogButtonBox::Ok), Qt::LeftButton);
    };
}

} // namespace filetest
