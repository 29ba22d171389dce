#pragma once
// Reading .xlsx workbooks (Office Open XML) into value texts, as pure code
// over the file's bytes: the zip package through minizip, its XML parts
// through QXmlStreamReader.
//
// Hostile files fail with a FileError instead of exhausting the machine: the
// bytes unpacked from the parts a load reads (the relationships, the workbook
// part, the chosen sheet, the shared strings and the styles; never pictures or
// other parts) are capped in all, first as the zip archive declares them (the
// parts of a sheet declaring more are refused before any of them is
// unpacked), then as they are really inflated; so are the nesting depth of a
// part's elements and the bytes of one XML token. A part is never unpacked
// beyond the size its archive declares. Cell references beyond the sheet's
// 1,048,576 rows and 16,384 columns, used ranges beyond the table's limits
// and texts longer than a cell holds (tablelimits.h) are refused, and a
// document type declaration (the only way to declare XML entities) is
// refused, so no entity is ever expanded.
//
// Strings are decoded by the format's rule (xlsxescapes.h): inline strings,
// the shared-string table and formula results alike.

#include "sheetgrid/tablefile.h"
#include "sheetgrid/xlsxbound.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

namespace xlsxfile {

struct ReadLimits
{
    // Bytes that the parts read unpack to, all together: the sizes the
    // archive declares for them, and the bytes inflated from every part read
    // (a part read twice counts twice). What the writer's workbook of the
    // densest table of numbers takes (xlsxbound.h).
    std::int64_t totalBytes = kMaxReadBytes;
    // Elements open at once in a part. A worksheet needs fewer than ten
    // (worksheet, sheetData, row, c, is, r, t) and extensions a few more; the
    // parser keeps every open element, so deeper nesting is refused before
    // it costs memory.
    int xmlDepth = 256;
    // Bytes of one XML token (xmltokenguard.h): far more than a cell's longest
    // text takes, even with every character written as a character reference.
    std::int64_t tokenBytes = std::int64_t{1} << 20;
};

class Workbook
{
public:
    // Opens the package and reads the workbook part and its relationships.
    // Throws tablefile::FileError.
    explicit Workbook(const QByteArray &bytes, ReadLimits limits = {});
    ~Workbook();
    Workbook(const Workbook &) = delete;
    Workbook &operator=(const Workbook &) = delete;

    // Sheet names in workbook order.
    QStringList sheetNames() const;
    // Position of the active sheet (the tab shown when the workbook was saved).
    int activeSheet() const;

    // The used range of sheet `index` from A1 as value texts: row i, index j is
    // the cell at sheet row i + 1, column j + 1; "" for a cell without value.
    // The used range ends at the last row and column holding a value; a sheet
    // without values gives no rows. Throws tablefile::FileError.
    tablefile::Rows readSheet(int index);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace xlsxfile
