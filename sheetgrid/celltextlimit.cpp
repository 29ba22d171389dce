#include "sheetgrid/celltextlimit.h"

#include "sheetgrid/tabletext.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QRect>
#include <QToolTip>

#include <algorithm>
#include <exception>

namespace sheetgrid {

static_assert(celltext::kMaxCellTextUnits == kMaxCellTextUnits, "one limit for every cell text");

UnitSpan excessUnits(QStringView text, qsizetype insertedFrom, qsizetype insertedTo, qsizetype limit)
{
    const qsizetype excess = text.size() - std::max<qsizetype>(limit, 0);
    if (excess <= 0)
        return {};
    const qsizetype from = std::clamp<qsizetype>(insertedFrom, 0, text.size());
    const qsizetype to = std::clamp<qsizetype>(insertedTo, from, text.size());
    if (to - from >= excess) {
        qsizetype cut = to - excess;
        // The pair goes whole; a pair the change only completed keeps the
        // half that stood there before.
        if (cut > from && celltext::splitsPair(text, cut))
            --cut;
        return {cut, to};
    }
    // The text was longer than the limit before the change: its end goes.
    qsizetype cut = text.size() - excess;
    if (celltext::splitsPair(text, cut))
        --cut;
    return {cut, text.size()};
}

bool halfPairBefore(QStringView text, qsizetype at)
{
    if (at <= 0 || at > text.size() || !text[at - 1].isHighSurrogate())
        return false;
    return at == text.size() || !text[at].isLowSurrogate();
}

void showLimitNotice(QWidget &editor, const QRect &cursor)
{
    const QString notice = QCoreApplication::translate("CleverTableWidget", "单元格最多容纳 %1 个字符，多余的输入未被接受")
                               .arg(intText(kMaxCellTextUnits));
    QToolTip::showText(editor.mapToGlobal(cursor.bottomLeft()), notice, &editor);
}

void limitCellEditor(QLineEdit &editor)
{
    // Qt's default, set here because the cell's limit depends on it.
    editor.setMaxLength(int(kMaxCellTextUnits));
    // The line edit reports input it cut or refused once the part that fits
    // stands in its text, before it announces the change: a half character
    // taken out here is never seen outside the editor.
    QObject::connect(&editor, &QLineEdit::inputRejected, &editor, [&editor] {
        try {
            if (halfPairBefore(editor.text(), editor.cursorPosition()))
                editor.backspace();
            showLimitNotice(editor, editor.inputMethodQuery(Qt::ImCursorRectangle).toRect());
        } catch (const std::exception &e) {
            qWarning("CleverTableWidget: limiting an edit failed: %s", e.what());
        }
    });
}

} // namespace sheetgrid
