#pragma once
// Engine failures and soft problems. Failures are exceptions with fixed English
// messages that callers show unchanged; warnings never stop a computation.

#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>

namespace fitcore {

// Base of every engine failure, so a caller can catch them all in one place.
class Error : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// A bad argument or an impossible request ("Model has not been fitted yet.").
class InvalidArgument : public Error
{
public:
    using Error::Error;
};

// A request that has no answer, such as solving a constant polynomial.
class NoSolution : public InvalidArgument
{
public:
    using InvalidArgument::InvalidArgument;
};

// An argument of the wrong kind (a text where a number is needed).
class TypeError : public Error
{
public:
    using Error::Error;
};

// An index or a value outside its range.
class OutOfRange : public Error
{
public:
    using Error::Error;
};

// Failure to check or evaluate an expression; carries the evaluator's message.
class ExpressionError : public Error
{
public:
    using Error::Error;
};

enum class WarningKind { User, Deprecation };

using WarningSink = std::function<void(WarningKind, const std::string &)>;

// Replaces where warnings go (default: one line on stderr); returns the old sink.
WarningSink setWarningSink(WarningSink sink);
void warn(const std::string &message, WarningKind kind = WarningKind::User);

// The engine's few plain standard-output lines go here (default std::cout),
// so tests can capture them. Returns the previous stream.
std::ostream *setOutputStream(std::ostream *stream);
std::ostream &output();

} // namespace fitcore
