#include "sheetgrid/utf8text.h"

#include <algorithm>
#include <cstring>

namespace tablefile {

Utf8Scan scanUtf8(const unsigned char *s, qsizetype n)
{
    qsizetype i = 0;
    constexpr std::uint64_t kHighBits = 0x8080808080808080u;
    while (i < n) {
        // ASCII thirty-two bytes at a time, then eight: most of what the readers check.
        std::uint64_t words[4];
        if (i + 32 <= n
            && (std::memcpy(words, s + i, 32), ((words[0] | words[1] | words[2] | words[3]) & kHighBits) == 0)) {
            i += 32;
            continue;
        }
        if (i + 8 <= n && (std::memcpy(words, s + i, 8), (words[0] & kHighBits) == 0)) {
            i += 8;
            continue;
        }
        const unsigned char c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int extra = 0;
        unsigned char lo = 0x80;
        unsigned char hi = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            if (c == 0xE0)
                lo = 0xA0; // overlong
            else if (c == 0xED)
                hi = 0x9F; // surrogates
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            if (c == 0xF0)
                lo = 0x90; // overlong
            else if (c == 0xF4)
                hi = 0x8F; // above U+10FFFF
        } else {
            return {i, -1};
        }
        // The bytes there are, checked; the character may be cut off after them.
        const qsizetype there = std::min<qsizetype>(extra, n - i - 1);
        if (there >= 1 && (s[i + 1] < lo || s[i + 1] > hi))
            return {i, -1};
        for (qsizetype k = 2; k <= there; ++k) {
            if (s[i + k] < 0x80 || s[i + k] > 0xBF)
                return {i, -1};
        }
        if (there < extra)
            return {-1, i};
        i += extra + 1;
    }
    return {};
}

std::optional<std::int64_t> Utf8Stream::feed(const char *data, qsizetype size)
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(data);
    const std::int64_t start = m_fed; // of this block
    m_fed += size;
    qsizetype from = 0;
    if (m_carried > 0) {
        // The character begun in the last block, completed from this one.
        const qsizetype taken = std::min<qsizetype>(qsizetype(m_carry.size()) - m_carried, size);
        std::array<unsigned char, 4> joined{};
        std::copy_n(m_carry.begin(), m_carried, joined.begin());
        std::copy_n(bytes, taken, joined.begin() + m_carried);
        const Utf8Scan scan = scanUtf8(joined.data(), m_carried + taken);
        const std::int64_t carryStart = start - m_carried;
        if (scan.invalidAt >= 0 && scan.invalidAt < m_carried)
            return carryStart + scan.invalidAt;
        if (scan.cutAt == 0) {
            // Still cut off: the block was shorter than the rest of the character.
            std::copy_n(bytes, size, m_carry.begin() + m_carried);
            m_carried += size;
            return std::nullopt;
        }
        // The character is whole: its length, less what was carried, is where this block goes on.
        const unsigned char lead = m_carry[0];
        const qsizetype length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        from = length - m_carried;
        m_carried = 0;
    }
    const Utf8Scan scan = scanUtf8(bytes + from, size - from);
    if (scan.invalidAt >= 0)
        return start + from + scan.invalidAt;
    if (scan.cutAt >= 0) {
        m_carried = size - from - scan.cutAt;
        std::copy_n(bytes + from + scan.cutAt, m_carried, m_carry.begin());
    }
    return std::nullopt;
}

std::optional<std::int64_t> Utf8Stream::finish() const
{
    if (m_carried > 0)
        return m_fed - m_carried;
    return std::nullopt;
}

} // namespace tablefile
