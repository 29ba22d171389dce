// libFuzzer harness: the .xls reader. The first byte chooses the input: odd,
// a bare BIFF8 workbook stream; even, a whole file with its compound-file
// container. Every sheet is read (the first 16); a refusal must be a FileError.
#include "sheetgrid/xlsreader.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), static_cast<qsizetype>(size - 1));
    try {
        const xls::Book book = (data[0] & 1) != 0 ? xls::readBookStream(bytes) : xls::readBook(bytes);
        for (int i = 0; i < book.sheets.size() && i < 16; ++i)
            xls::sheetRows(book, i);
    } catch (const tablefile::FileError &) {
    }
    return 0;
}
