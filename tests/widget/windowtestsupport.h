#pragma once
// Helpers for main-window tests: captured debug lines and scripted answers for
// every modal box and file dialog that goes through the dialog seam.

#include "sheetgrid/dialogseam.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QContextMenuEvent>
#include <QList>
#include <QMenu>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <deque>
#include <optional>

namespace windowtest {

// Collects Qt's debug output while alive (and lets nothing through).
class DebugLines
{
public:
    DebugLines() { m_previous = qInstallMessageHandler(&DebugLines::handler); current() = this; }
    ~DebugLines()
    {
        qInstallMessageHandler(m_previous);
        current() = nullptr;
    }
    DebugLines(const DebugLines &) = delete;
    DebugLines &operator=(const DebugLines &) = delete;

    QStringList lines;
    void clear() { lines.clear(); }
    int count(const QString &line) const { return int(lines.count(line)); }
    bool contains(const QString &line) const { return lines.contains(line); }
    QStringList startingWith(const QString &prefix) const
    {
        QStringList found;
        for (const QString &line : lines)
            if (line.startsWith(prefix))
                found.append(line);
        return found;
    }

private:
    static DebugLines *&current()
    {
        static DebugLines *instance = nullptr;
        return instance;
    }
    static void handler(QtMsgType type, const QMessageLogContext &, const QString &message)
    {
        if (type == QtDebugMsg && current() != nullptr)
            current()->lines.append(message);
    }
    QtMessageHandler m_previous = nullptr;
};

struct RecordedMessage
{
    QWidget *parent = nullptr;
    dialogseam::MessageRequest request;
};

struct RecordedFile
{
    QWidget *parent = nullptr;
    dialogseam::FileRequest request;
};

// Answers the seam's requests from queues; records every request.
class SeamRecorder
{
public:
    SeamRecorder()
    {
        dialogseam::setMessageHandler([this](QWidget *parent, const dialogseam::MessageRequest &request) {
            messages.append({parent, request});
            if (messageAnswers.empty())
                return QMessageBox::Ok;
            const auto answer = messageAnswers.front();
            messageAnswers.pop_front();
            return answer;
        });
        dialogseam::setFileHandler([this](QWidget *parent, const dialogseam::FileRequest &request) {
            files.append({parent, request});
            dialogseam::FileAnswer answer;
            if (!fileAnswers.empty()) {
                answer.fileName = fileAnswers.front();
                fileAnswers.pop_front();
            }
            return answer;
        });
        dialogseam::setTextHandler([this](QWidget *, const dialogseam::TextRequest &) -> std::optional<QString> {
            if (textAnswers.empty())
                return std::nullopt;
            const QString answer = textAnswers.front();
            textAnswers.pop_front();
            return answer;
        });
    }
    ~SeamRecorder()
    {
        dialogseam::setMessageHandler({});
        dialogseam::setFileHandler({});
        dialogseam::setTextHandler({});
    }
    SeamRecorder(const SeamRecorder &) = delete;
    SeamRecorder &operator=(const SeamRecorder &) = delete;

    QList<RecordedMessage> messages;
    QList<RecordedFile> files;
    std::deque<QMessageBox::StandardButton> messageAnswers;
    std::deque<QString> fileAnswers; // "" cancels
    std::deque<QString> textAnswers; // none left cancels
};

// Clicks an entry of the context menu that a right-click at `pos` on
// `source`'s viewport opens; false when no such entry appeared. A watchdog
// closes a menu left open, so the test fails instead of hanging.
inline bool chooseFromContextMenu(QAbstractScrollArea *source, const QPoint &pos, const QString &entry)
{
    bool chosen = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (menu == nullptr || !menu->isVisible())
            return;
        poll.stop();
        for (QAction *action : menu->actions()) {
            if (action->text() == entry && action->isEnabled()) {
                chosen = true;
                QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(action).center());
                return;
            }
        }
        menu->close();
    });
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [&] {
        poll.stop();
        if (QWidget *popup = QApplication::activePopupWidget())
            popup->close();
    });
    poll.start(5);
    watchdog.start(10000);
    // The press selects as a user's does; the window system then asks for the menu.
    QWidget *viewport = source->viewport();
    QTest::mouseClick(viewport, Qt::RightButton, Qt::NoModifier, pos);
    QContextMenuEvent request(QContextMenuEvent::Mouse, pos, viewport->mapToGlobal(pos));
    QApplication::sendEvent(viewport, &request);
    return QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; }, 10000) && chosen;
}

} // namespace windowtest
