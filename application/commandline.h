#pragma once
// The program's command line, read before any Qt application object exists.
// A pure function so that every case can be checked from a table.

#include <QString>
#include <QStringList>

#include <optional>

namespace kurvixapp {

struct CommandLine
{
    enum class Outcome { Run, Help, Error };
    Outcome outcome = Outcome::Run;
    // The value of the last -l/--locale; no value when the option is absent.
    std::optional<QString> locale;
    // What went wrong, for Outcome::Error.
    QString error;
};

// `arguments` are the process arguments after the program name.
//   -h, --help              help
//   -l X, -lX, -l=X         locale X
//   --locale X, --locale=X  locale X; any unambiguous prefix of a long name works
// A repeated option: the last value counts. Unknown options (Qt's own
// included), a missing value and positional arguments are errors; an error
// wins over help.
CommandLine parseCommandLine(const QStringList &arguments);

// "Usage: <program> [options]"
QString usageLine(const QString &program);
// Usage line, description and option list (for standard output).
QString helpText(const QString &program);
// Error message with the usage line (for standard error).
QString errorText(const QString &program, const QString &error);

} // namespace kurvixapp
