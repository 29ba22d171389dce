// libFuzzer: the CSV reader on arbitrary bytes. A refusal is a FileError;
// anything else escaping, a crash or a sanitizer report is a finding. What it
// reads must write and read back to the same rows.
#include "sheetgrid/csvcodec.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    tablefile::Rows rows;
    try {
        rows = csvfile::readCsv(bytes);
    } catch (const tablefile::FileError &) {
        return 0;
    }
    // Blank fields are written as one space: compare after the same change.
    for (QStringList &row : rows)
        for (QString &field : row)
            if (field.isEmpty())
                field = QStringLiteral(" ");
    if (csvfile::readCsv(csvfile::writeCsv(rows)) != rows)
        std::abort();
    return 0;
}
