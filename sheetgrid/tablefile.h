#pragma once
// What the table's file codecs share. Each format's reader and writer is pure
// code (bytes in, value texts out and back), so tests and fuzzers call it
// without a table; the table's load and save methods are a thin frame over it.

#include "sheetgriditem/clevertablewidgetitem.h"

#include <QDir>
#include <QList>
#include <QStringList>

#include <stdexcept>
#include <system_error>
#include <utility>

namespace tablefile {

// One sheet as value texts, row by row; row i, index j is table cell (i, j).
// "" stands for a missing (empty) cell. Rows may differ in length.
using Rows = QList<QStringList>;

// A read or write that cannot go on. what() is a UTF-8 description for the
// error box and the debug line.
class FileError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
    FileError(const std::string &what, QString reason, int systemError = 0)
        : std::runtime_error(what), m_reason(std::move(reason)), m_systemError(systemError)
    {
    }

    // Why, without what could not be done to which file (for a message that
    // names the file itself); the whole description where it names none.
    QString reason() const { return m_reason.isEmpty() ? QString::fromUtf8(what()) : m_reason; }
    // The errno value of the system call that failed; 0 where none did.
    int systemError() const { return m_systemError; }

private:
    QString m_reason;
    int m_systemError = 0;
};

// The system's text for an errno value ("No space left on device").
inline QString systemReason(int code)
{
    return QString::fromStdString(std::generic_category().message(code));
}

// "cannot write /data/t.csv: Permission denied": what could not be done to
// which file, and why.
[[noreturn]] inline void failAt(const QString &what, const QString &path, const QString &why, int systemError = 0)
{
    throw FileError((what + QStringLiteral(" ") + QDir::toNativeSeparators(path) + QStringLiteral(": ") + why)
                        .toStdString(),
                    why, systemError);
}

// The same where a system call failed with the errno value `code`, which the
// error keeps: "cannot write /data/t.csv: No space left on device".
[[noreturn]] inline void failAt(const QString &what, const QString &path, int code)
{
    failAt(what, path, systemReason(code), code);
}

// "B12" for (11, 1): a zero-based cell position as the table labels it, for
// the codecs' messages.
inline QString cellLabel(int row, int col)
{
    return CleverTableWidgetItem::index2label(row, col).value_or(QString());
}

} // namespace tablefile
