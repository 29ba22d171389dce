#pragma once
// Well-formed UTF-8 in the bytes the readers decode: no overlong forms, no
// surrogates, nothing above U+10FFFF. A reader refuses a file or a part at the
// first byte that breaks it, naming its offset, rather than let a decoder put
// U+FFFD in its place or stop with a vaguer error.

#include <QtGlobal>

#include <array>
#include <cstdint>
#include <optional>

namespace tablefile {

struct Utf8Scan
{
    // Offset of the first byte that cannot begin or continue a character; -1
    // for none.
    qsizetype invalidAt = -1;
    // Where no byte is invalid: the offset of a character the bytes end in the
    // middle of (it may go on in what follows); -1 for none.
    qsizetype cutAt = -1;
};

Utf8Scan scanUtf8(const unsigned char *s, qsizetype n);

// Offset of the first byte of `s` that is not well-formed UTF-8 on its own
// (a character cut off at the end counts): -1 for none.
inline qsizetype firstInvalidUtf8(const unsigned char *s, qsizetype n)
{
    const Utf8Scan scan = scanUtf8(s, n);
    return scan.invalidAt >= 0 ? scan.invalidAt : scan.cutAt;
}

// Bytes checked as they come, in blocks that may split a character.
class Utf8Stream
{
public:
    // The offset, counted from the first byte ever fed, of the first byte
    // that is not well-formed UTF-8 in what was fed so far; nothing where all
    // is well-formed or a character is only cut off at the end.
    std::optional<std::int64_t> feed(const char *data, qsizetype size);
    // At the end of the bytes: the offset of a character left cut off.
    std::optional<std::int64_t> finish() const;
    // How many bytes were fed so far.
    std::int64_t fed() const { return m_fed; }

private:
    std::int64_t m_fed = 0;
    // The first bytes of a character the last block ended in.
    std::array<unsigned char, 4> m_carry{};
    qsizetype m_carried = 0;
};

} // namespace tablefile
