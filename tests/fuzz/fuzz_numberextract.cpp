// libFuzzer harness: the number search of the column paste-replace on UTF-16
// texts. Valid texts must agree with the same search done by PCRE; every text
// gives numbers that are not NaN and never more numbers than digits.
#include "sheetgrid/numberextract.h"
#include "sheetgriditem/numparse.h"
#include "tests/fuzz/fuzztext.h"

#include <QChar>
#include <QRegularExpression>
#include <QString>

#include <cmath>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text = fuzzText(data, size);
    const QList<double> numbers = sheetgrid::extractNumbers(text);

    qsizetype digits = 0;
    for (const char32_t c : text.toUcs4())
        digits += QChar::category(c) == QChar::Number_DecimalDigit ? 1 : 0;
    if (numbers.size() > digits)
        __builtin_trap();
    for (const double n : numbers)
        if (std::isnan(n))
            __builtin_trap();

    static const QRegularExpression pattern(QStringLiteral(R"([-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?)"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    if (text.isValidUtf16()) {
        QList<double> expected;
        for (auto it = pattern.globalMatch(text); it.hasNext();)
            expected << parseNumber(it.next().captured()).value_or(std::nan(""));
        if (expected.size() != numbers.size())
            __builtin_trap();
        for (qsizetype i = 0; i < numbers.size(); ++i)
            if (!(expected[i] == numbers[i]) || std::signbit(expected[i]) != std::signbit(numbers[i]))
                __builtin_trap();
    }
    return 0;
}
