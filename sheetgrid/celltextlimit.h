#pragma once
// A cell holds at most kMaxCellTextUnits UTF-16 units (tablelimits.h), the
// most that every load takes back. The editors that write into cells (the
// table's in-place editor, the main window's input line) take no more, as
// spreadsheet programs stop taking input at their cell limit: what comes in
// beyond it is left out, never half a character, and a short notice at the
// editor says so. A modal box would break off the typing.

#include "sheetgrid/tablelimits.h"

#include <QStringView>

class QLineEdit;
class QRect;
class QString;
class QWidget;

namespace sheetgrid {

// The units [from, to) of a text.
struct UnitSpan
{
    qsizetype from = 0;
    qsizetype to = 0;
    friend bool operator==(const UnitSpan &, const UnitSpan &) = default;
};

// What to take out of `text`, into which a change has just put the units
// [insertedFrom, insertedTo), so that it holds at most `limit` units: the end
// of what came in, so the text around it stays whole; only when that is not
// enough, the end of the text. A cut that would part a surrogate pair is made
// before the pair. An empty span when the text fits.
UnitSpan excessUnits(QStringView text, qsizetype insertedFrom, qsizetype insertedTo,
                     qsizetype limit = kMaxCellTextUnits);

// True when the unit before `at` is the first half of a surrogate pair whose
// second half does not follow: what a cut at `at` leaves of a character
// beyond the basic plane.
bool halfPairBefore(QStringView text, qsizetype at);

// Tells the user, in a tool tip just below `cursor` (in `editor`'s own
// coordinates) where they are typing, that input beyond a cell's limit was
// not taken.
void showLimitNotice(QWidget &editor, const QRect &cursor);

// Makes `editor`, the in-place editor of a cell, take no more than a cell
// holds. The line edit's own length limit cuts what is typed, pasted or
// dropped; this mends a cut that would keep half a character and tells the
// user why input was not taken.
void limitCellEditor(QLineEdit &editor);

} // namespace sheetgrid
