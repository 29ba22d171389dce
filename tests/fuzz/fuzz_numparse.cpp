// libFuzzer harness: the number parse rule on UTF-16 texts.
#include "sheetgriditem/numparse.h"
#include "tests/fuzz/fuzztext.h"

#include <QString>

#include <cmath>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text = fuzzText(data, size);
    const auto value = parseNumber(text);
    if (value && isNumber(text) != true)
        __builtin_trap();
    return 0;
}
