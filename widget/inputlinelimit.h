#pragma once
// The input line holds no more than a cell does (sheetgrid/celltextlimit.h):
// it writes every change into its cell at once, so what a keystroke, a paste
// or a drop brings in beyond the limit is taken out of the line before its
// text goes anywhere.

class QTextEdit;

namespace inputlinelimit {

// Follows the changes of `line`'s text, so that fitToCell knows where the last
// one put its text. Called once, when the line is made.
void watch(QTextEdit &line);

// Takes out what the last change brought into `line` beyond a cell's limit,
// as part of that change for undo, and tells the user with a short notice;
// true when something was taken out. Called first by the line's change
// handler; the line's own change signal stays silent meanwhile.
bool fitToCell(QTextEdit &line);

} // namespace inputlinelimit
