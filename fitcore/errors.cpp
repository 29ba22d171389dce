/*
 * Keeps two process-wide settings in function-local statics: where warnings go (by default one
 * line on stderr, prefixed by kind) and where plain output goes (by default std::cout). Each
 * setter swaps in its argument and returns the old value, and an empty sink or a null stream puts
 * the default back.
 */
#include "errors.h"

#include <iostream>
#include <utility>

namespace fitcore {

namespace {

void stderrSink(WarningKind kind, const std::string &message)
{
    std::cerr << (kind == WarningKind::Deprecation ? "DeprecationWarning: " : "UserWarning: ") << message << '\n';
}

WarningSink &currentSink()
{
    static WarningSink sink = stderrSink;
    return sink;
}

std::ostream *&currentStream()
{
    static std::ostream *stream = &std::cout;
    return stream;
}

} // namespace

WarningSink setWarningSink(WarningSink sink)
{
    if (!sink)
        sink = stderrSink;
    return std::exchange(currentSink(), std::move(sink));
}

void warn(const std::string &message, WarningKind kind)
{
    currentSink()(kind, message);
}

std::ostream *setOutputStream(std::ostream *stream)
{
    return std::exchange(currentStream(), stream ? stream : &std::cout);
}

std::ostream &output()
{
    return *currentStream();
}

} // namespace fitcore
