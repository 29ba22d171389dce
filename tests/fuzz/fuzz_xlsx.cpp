// libFuzzer: the .xlsx reader on arbitrary bytes, every sheet of what opens.
// A refusal is a FileError; anything else escaping, a crash, a hang or a
// sanitizer report is a finding. Small caps keep each run short.
#include "sheetgrid/xlsxreader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    xlsxfile::ReadLimits limits;
    limits.totalBytes = 16 << 20;
    try {
        xlsxfile::Workbook book(bytes, limits);
        for (int i = 0; i < book.sheetNames().size(); ++i) {
            try {
                book.readSheet(i);
            } catch (const tablefile::FileError &) {
            }
        }
    } catch (const tablefile::FileError &) {
    }
    return 0;
}
