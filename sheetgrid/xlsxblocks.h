#pragma once
// What the .xlsx reader's device watches in the blocks of a part it hands the
// XML parser: where a worksheet's cells end, so that no block reaches beyond
// them, and whether each byte handed is text in the part's encoding. Internal
// to the .xlsx reader.

#include "sheetgrid/utf8text.h"

#include <QtGlobal>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace xlsxfile {

// Where a block is cut so the parser can stop at the end of a worksheet's
// cells. The parser decodes each block it reads as a whole, so bytes that are
// not UTF-8 after </sheetData> would refuse the sheet where they share its
// block, though the reader never parses them. A block is cut just after the
// ">" of an end tag of sheetData or of an empty <sheetData/>, whatever its
// prefix and white space; what comes before reaches the parser in the same
// blocks as ever. A longer name that begins with sheetData is no such tag.
// Such a tag in a comment cuts a block elsewhere, which the parser reads the
// same.
class CellsEnd
{
public:
    // How much of the block to hand on: up to that ">", else all of it. The
    // bytes handed must be those given next.
    qsizetype cut(const char *data, qsizetype size);

private:
    enum class Tag { None, Start, End };

    char byteAt(std::string_view block, std::ptrdiff_t i) const;
    std::optional<std::ptrdiff_t> findName(std::string_view block, std::ptrdiff_t from) const;
    Tag tagOf(std::string_view block, std::ptrdiff_t at) const;
    Tag openedBy(std::string_view block, std::ptrdiff_t i) const;
    void handed(std::string_view bytes);

    std::string m_before;           // the last bytes handed on
    Tag m_open = Tag::None;         // the tag whose name those bytes end in, if any
    Tag m_nameEnded = Tag::None;    // a name found at their very end: what follows decides
    Tag m_tag = Tag::None;          // a tag of the name found, until its ">"
};

// The bytes of a part as they are handed to the parser, checked as UTF-8
// where the parser decodes the part as UTF-8: where its first bytes are no
// byte order mark and no "<" of UTF-16 or UTF-32, and its XML declaration
// names no other encoding. The parser itself checks only the first block it
// decodes, and takes a bad byte in a later one for an early end of the part.
class PartText
{
public:
    // How many of the bytes, which follow those checked before, are handed
    // on: all, or those before the first byte that is not UTF-8.
    qsizetype check(const char *data, qsizetype size);
    // Where the first byte that is not UTF-8 lies, from the part's start.
    std::optional<std::int64_t> badAt() const { return m_bad; }

private:
    enum class Judged { NotYet, Utf8, Other } m_judged = Judged::NotYet;
    tablefile::Utf8Stream m_text;
    std::optional<std::int64_t> m_bad;
};

// Whether the parser decodes a part beginning with `head` as UTF-8, as it
// decides: by the byte order mark or the bytes of "<" (QStringConverter's own
// detection), else by the decoder Qt makes for the encoding the XML
// declaration names, under any of its names. Not UTF-8 where
// the declaration does not end within `head` (the parser's own checks stand).
bool decodedAsUtf8(std::string_view head);

} // namespace xlsxfile
