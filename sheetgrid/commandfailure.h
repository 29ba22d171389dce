#pragma once
// What the user is told when a command or a file operation fails for a reason
// no check foresaw (in practice: memory ran out). Shared by the table's
// commands and file frame and by the main window's buttons.

#include <QString>

#include <exception>

class QWidget;

namespace sheetgrid {

// The reason shown for `error`: "not enough memory" when memory ran out, the
// exception's own text otherwise, "unknown error" for no std::exception (null).
QString failureReason(const std::exception *error);

// The error box of a command that could not be completed, on `parent`, with
// `reason`. Never throws: a box that cannot be made says nothing.
void showCommandFailure(QWidget *parent, const QString &reason) noexcept;

} // namespace sheetgrid
