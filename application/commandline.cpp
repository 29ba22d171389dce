/*
 * Parses the program's arguments into a CommandLine without any Qt application state, and builds
 * the help and error texts for it. parseCommandLine walks the list once and returns at the first
 * error through failure, while a help request only sets a flag that is applied after the loop, so
 * an error wins over help wherever it appears. Long names go through longOption, which accepts
 * exact names or unique prefixes of the two known options.
 */
#include "application/commandline.h"

namespace kurvixapp {

namespace {

const QString kHelp = QStringLiteral("help");
const QString kLocale = QStringLiteral("locale");

// Builds a result whose outcome is Error; its locale stays unset.
CommandLine failure(const QString &error)
{
    CommandLine result;
    result.outcome = CommandLine::Outcome::Error;
    result.error = error;
    return result;
}

// The long option that `name` names exactly or as an unambiguous prefix.
std::optional<QString> longOption(const QString &name)
{
    if (name.isEmpty())
        return std::nullopt;
    QStringList matches;
    for (const QString &option : {kHelp, kLocale}) {
        // An exact match returns before any prefix is counted, so a full option name is never
        // ambiguous.
        if (option == name)
            return option;
        if (option.startsWith(name))
            matches.append(option);
    }
    // Zero or several prefix matches both give no option: "h" gives help and "lo" gives locale,
    // while "--=x" has an empty name and is refused above.
    if (matches.size() == 1)
        return matches.first();
    return std::nullopt;
}

} // namespace

CommandLine parseCommandLine(const QStringList &arguments)
{
    CommandLine result;
    bool help = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        // A bare "--" ends the options, but positional arguments are never accepted, so anything
        // after it is an error.
        if (argument == QLatin1String("--")) {
            if (i + 1 < arguments.size())
                return failure(QStringLiteral("Unexpected argument '%1'.").arg(arguments.at(i + 1)));
            break;
        }
        if (argument.startsWith(QLatin1String("--"))) {
            const QString body = argument.mid(2);
            const qsizetype equals = body.indexOf(QLatin1Char('='));
            // For "--loc=de", body is "loc=de", equals is 3, name "loc" resolves to locale and the
            // value is "de".
            const QString name = equals < 0 ? body : body.left(equals);
            const auto option = longOption(name);
            if (!option)
                return failure(QStringLiteral("Unknown option '%1'.").arg(name));
            if (*option == kHelp) {
                if (equals >= 0)
                    return failure(QStringLiteral("Unexpected value after '--%1'.").arg(kHelp));
                help = true;
                continue;
            }
            if (equals >= 0) {
                result.locale = body.mid(equals + 1);
            } else if (i + 1 < arguments.size()) {
                // The next argument is taken even when it begins with '-', so "--locale -h" sets
                // the locale "-h" and asks for no help.
                result.locale = arguments.at(++i);
            } else {
                return failure(QStringLiteral("Missing value after '--%1'.").arg(kLocale));
            }
            continue;
        }
        // A lone "-" fails this test and falls through to the unexpected-argument error.
        if (argument.size() > 1 && argument.startsWith(QLatin1Char('-'))) {
            if (argument == QLatin1String("-h")) {
                help = true;
                continue;
            }
            // Only the second character is checked, so "-lzh_CN", "-l=zh_CN" and "-l zh_CN" all
            // land here, while "-hx" is the unknown option "hx".
            if (argument.at(1) == QLatin1Char('l')) {
                QString value = argument.mid(2);
                if (value.startsWith(QLatin1Char('='))) {
                    result.locale = value.mid(1);
                } else if (!value.isEmpty()) {
                    result.locale = value;
                } else if (i + 1 < arguments.size()) {
                    result.locale = arguments.at(++i);
                } else {
                    return failure(QStringLiteral("Missing value after '-l'."));
                }
                continue;
            }
            return failure(QStringLiteral("Unknown option '%1'.").arg(argument.mid(1)));
        }
        return failure(QStringLiteral("Unexpected argument '%1'.").arg(argument));
    }
    if (help)
        result.outcome = CommandLine::Outcome::Help;
    return result;
}

QString usageLine(const QString &program)
{
    return QStringLiteral("Usage: %1 [options]").arg(program);
}

QString helpText(const QString &program)
{
    return usageLine(program) + QStringLiteral("\n"
                                               "Kurvix Application\n"
                                               "\n"
                                               "Options:\n"
                                               "  -h, --help               Displays help on commandline options.\n"
                                               "  -l, --locale <locale>    set locale (e.g. zh_CN for Simplified "
                                               "Chinese, en for English)\n");
}

QString errorText(const QString &program, const QString &error)
{
    return program + QStringLiteral(": ") + error + QLatin1Char('\n') + usageLine(program) + QLatin1Char('\n');
}

} // namespace kurvixapp
