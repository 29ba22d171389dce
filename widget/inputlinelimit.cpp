#include "widget/inputlinelimit.h"

#include "sheetgrid/celltextlimit.h"

#include <QSignalBlocker>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

namespace inputlinelimit {

namespace {

constexpr char kWatcherName[] = "kurvix_input_limit";

// Where the last change of the line's document put its text. The document
// reports it before the line announces the change.
class ChangeWatcher : public QObject
{
public:
    explicit ChangeWatcher(QTextEdit &line) : QObject(&line)
    {
        setObjectName(QLatin1String(kWatcherName));
        connect(line.document(), &QTextDocument::contentsChange, this, [this](int position, int, int added) {
            from = position;
            to = qsizetype(position) + added;
        });
    }
    qsizetype from = 0;
    qsizetype to = 0;
};

// Takes the units [from, to) out of the line's document, joined to the edit
// that brought them in, so that one undo takes back both.
void takeOut(QTextEdit &line, const sheetgrid::UnitSpan &span)
{
    QTextCursor cursor(line.document());
    cursor.joinPreviousEditBlock();
    cursor.setPosition(int(span.from));
    cursor.setPosition(int(span.to), QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    cursor.endEditBlock();
}

} // namespace

void watch(QTextEdit &line)
{
    if (line.findChild<ChangeWatcher *>(QLatin1String(kWatcherName), Qt::FindDirectChildrenOnly) == nullptr)
        new ChangeWatcher(line); // a child of the line
}

bool fitToCell(QTextEdit &line)
{
    QString text = line.toPlainText();
    if (sheetgrid::fitsCellText(text.size()))
        return false;
    const auto *watcher = line.findChild<ChangeWatcher *>(QLatin1String(kWatcherName), Qt::FindDirectChildrenOnly);
    const qsizetype from = watcher != nullptr ? watcher->from : text.size();
    qsizetype to = watcher != nullptr ? watcher->to : text.size();
    // The document may report more than the change (a paste at the start of
    // a line counts that line's text too); what came in ends at the cursor.
    if (const qsizetype cursor = line.textCursor().position(); cursor >= from && cursor < to)
        to = cursor;
    {
        const QSignalBlocker blocker(line);
        // Document positions are plain-text positions: one unit for each
        // character, block separator and frame mark alike.
        takeOut(line, sheetgrid::excessUnits(text, from, to));
        text = line.toPlainText();
        // Rich content (a pasted table) may keep units a removal leaves in
        // place; the text is then cut plainly at the limit.
        if (!sheetgrid::fitsCellText(text.size()))
            line.setPlainText(text.left(sheetgrid::excessUnits(text, text.size(), text.size()).from));
    }
    sheetgrid::showLimitNotice(line, line.cursorRect().translated(line.viewport()->pos()));
    return true;
}

} // namespace inputlinelimit
