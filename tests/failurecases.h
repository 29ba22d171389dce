#pragma once
// The three ways a command can fail that no check foresaw, and the reason the
// user's error box gives for each: shared by the tests of the table's command
// guard and of the main window's.

#include <QString>
#include <QTest>

#include <new>
#include <stdexcept>

namespace failurecases {

// Columns "kind" (for throwFailure) and "why" (the reason shown).
inline void addRows()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("why");
    QTest::newRow("out of memory") << 0 << "not enough memory";
    QTest::newRow("other failure") << 1 << "broken";
    QTest::newRow("unknown failure") << 2 << "unknown error";
}

[[noreturn]] inline void throwFailure(int kind)
{
    if (kind == 0)
        throw std::bad_alloc();
    if (kind == 1)
        throw std::runtime_error("broken");
    throw 7;
}

} // namespace failurecases
