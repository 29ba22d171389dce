// libFuzzer harness: the number parse rule on UTF-16 texts.
#include "sheetgriditem/numparse.h"

#include <QString>

#include <cmath>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // Even lengths: raw UTF-16 (unpaired surrogates included); odd: UTF-8.
    QString text;
    if (size % 2 == 0)
        text = QString(reinterpret_cast<const QChar *>(data), static_cast<qsizetype>(size / 2));
    else
        text = QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const auto value = parseNumber(text);
    if (value && isNumber(text) != true)
        __builtin_trap();
    return 0;
}
