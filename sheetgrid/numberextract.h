#pragma once
// Finding the numbers written in a free text (clipboard text pasted into one
// column). Needs Qt Core only, so tests and fuzzers call it without a window.

#include <QList>
#include <QStringView>

namespace sheetgrid {

// The numbers of `text` in the order they stand. A number is the longest run
// of: an optional sign, then digits with an optional point and optional
// further digits, or a point followed by digits, then an optional exponent
// (e or E, optional sign, digits). Digits are decimal digits of any script.
// Each run reads by the cell number rule (parseNumber): "1e999" is infinite,
// "1e-999" zero. Every other character separates numbers; "inf" and "nan"
// give none. Searching resumes where the last number ended.
QList<double> extractNumbers(QStringView text);

// The numbers of `text` as extractNumbers finds them, stopped early: at the
// number after the first `maxCount` (`tooMany`), or at one written with more
// than `maxLength` UTF-16 units (`longRun`, its length).
struct NumberScan
{
    QList<double> numbers;
    bool tooMany = false;
    qsizetype longRun = 0;
};
NumberScan scanNumbers(QStringView text, qsizetype maxCount, qsizetype maxLength);

} // namespace sheetgrid
