/*
 * Runs the program: the command line is parsed and answered before any application object exists,
 * then the application, the main window and the event loop follow in that order. An optional hook,
 * held in a function-local static, receives the window once it is shown.
 */
#include "application/run_app.h"

#include "application/commandline.h"
#include "application/mapp.h"

#include "sheetgrid/writelimits.h"
#include "widget/slotguard.h"
#include "widget/widget.h"

#include <QFileInfo>
#include <QStringList>

#include <cstdio>

namespace kurvixapp {

namespace {

ShownHook &shownHook()
{
    static ShownHook hook;
    return hook;
}

void write(std::FILE *stream, const QString &text)
{
    // Converted to the local 8-bit encoding and flushed at once, since the process returns right
    // after help or error text.
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stream);
    std::fflush(stream);
}

} // namespace

void setShownHook(ShownHook hook)
{
    shownHook() = std::move(hook);
}

int run_app(int &argc, char **argv)
{
    tablefile::ignoreWriteFailureSignals();
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    // Help and errors show only the file name of argv[0]; "kurvix" is used when argc is 0.
    const QString program = argc > 0 ? QFileInfo(QString::fromLocal8Bit(argv[0])).fileName() : QStringLiteral("kurvix");

    const CommandLine commandLine = parseCommandLine(arguments);
    switch (commandLine.outcome) {
    case CommandLine::Outcome::Help:
        write(stdout, helpText(program));
        return 0;
    case CommandLine::Outcome::Error:
        write(stderr, errorText(program, commandLine.error));
        // Status 2 marks a command-line error, apart from help's 0.
        return 2;
    case CommandLine::Outcome::Run:
        break;
    }

    MApp app(argc, argv, commandLine.locale);
    Widget window;
    window.show();
    // The plot area has its size only once the window is shown.
    runGuarded("onAdjustPlotBtnClicked", [&] { window.onAdjustPlotBtnClicked(); });
    if (shownHook())
        shownHook()(window);
    return app.exec();
}

} // namespace kurvixapp
