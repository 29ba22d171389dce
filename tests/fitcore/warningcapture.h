#pragma once
// Test fixture pieces: collects engine warnings and standard-output lines
// while an object of this type lives.

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "fitcore/errors.h"

struct CapturedWarning
{
    fitcore::WarningKind kind;
    std::string text;
};

class WarningCapture
{
public:
    WarningCapture()
    {
        m_oldSink = fitcore::setWarningSink(
            [this](fitcore::WarningKind kind, const std::string &text) { warnings.push_back({kind, text}); });
        m_oldStream = fitcore::setOutputStream(&out);
    }
    ~WarningCapture()
    {
        fitcore::setWarningSink(std::move(m_oldSink));
        fitcore::setOutputStream(m_oldStream);
    }
    WarningCapture(const WarningCapture &) = delete;
    WarningCapture &operator=(const WarningCapture &) = delete;

    std::vector<std::string> texts() const
    {
        std::vector<std::string> result;
        for (const auto &w : warnings)
            result.push_back(w.text);
        return result;
    }

    std::vector<CapturedWarning> warnings;
    std::ostringstream out;

private:
    fitcore::WarningSink m_oldSink;
    std::ostream *m_oldStream = nullptr;
};

// Runs `f` and returns the message of the exception of type E it throws;
// fails the test (returns "<no exception>") when it throws nothing.
template <typename E, typename F>
std::string messageOf(F &&f)
{
    try {
        f();
    } catch (const E &e) {
        return e.what();
    }
    return "<no exception>";
}
