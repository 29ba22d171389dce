#pragma once
// Zip packages written by hand for the workbook reader tests, so a test can
// shape every byte: stored or deflated entries, entries deflated elsewhere
// (too large to hold unpacked) and sizes that lie.

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <optional>
#include <utility>

namespace ziptest {

// An entry's raw deflate data made elsewhere, with the CRC-32 and the size of
// what it unpacks to.
struct Packed
{
    QByteArray deflated;
    std::uint32_t crc = 0;
    std::uint32_t size = 0;
};

struct Entry
{
    Entry(QString entryName, QByteArray entryData, bool deflated = true, std::optional<std::uint32_t> claimed = {})
        : name(std::move(entryName)), data(std::move(entryData)), deflate(deflated), claimedSize(claimed)
    {
    }
    Entry(QString entryName, Packed entryPacked, std::optional<std::uint32_t> claimed = {})
        : name(std::move(entryName)), packed(std::move(entryPacked)), claimedSize(claimed)
    {
    }
    QString name;
    QByteArray data;
    bool deflate = true;
    std::optional<Packed> packed; // in place of `data`
    std::optional<std::uint32_t> claimedSize; // the uncompressed size the headers state
};

inline std::uint32_t crc32(const QByteArray &data)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char byte : data) {
        crc ^= std::uint8_t(byte);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

inline void put16(QByteArray &out, std::uint32_t v)
{
    out.append(char(v & 0xFF));
    out.append(char((v >> 8) & 0xFF));
}

inline void put32(QByteArray &out, std::uint32_t v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// Raw deflate data: qCompress gives a length prefix and a zlib stream around it.
inline QByteArray deflateRaw(const QByteArray &data)
{
    const QByteArray z = qCompress(data, 9);
    return z.mid(4 + 2, z.size() - 4 - 2 - 4);
}

inline QByteArray zip(const QList<Entry> &entries)
{
    QByteArray out;
    QByteArray central;
    for (const Entry &e : entries) {
        const QByteArray name = e.name.toUtf8();
        const bool deflate = e.packed || e.deflate;
        const QByteArray body = e.packed ? e.packed->deflated : e.deflate ? deflateRaw(e.data) : e.data;
        const std::uint32_t crc = e.packed ? e.packed->crc : crc32(e.data);
        const std::uint32_t size = e.claimedSize.value_or(e.packed ? e.packed->size : std::uint32_t(e.data.size()));
        const std::uint32_t offset = std::uint32_t(out.size());
        auto common = [&](QByteArray &h) {
            put16(h, 20);                 // version needed
            put16(h, 0x0800);             // UTF-8 names
            put16(h, deflate ? 8 : 0);    // method
            put16(h, 0);                  // time
            put16(h, 0x21);               // date 1980-01-01
            put32(h, crc);
            put32(h, std::uint32_t(body.size()));
            put32(h, size);
            put16(h, std::uint32_t(name.size()));
            put16(h, 0);                  // extra
        };
        put32(out, 0x04034b50);
        common(out);
        out.append(name);
        out.append(body);

        put32(central, 0x02014b50);
        put16(central, 20); // made by
        common(central);
        put16(central, 0); // comment
        put16(central, 0); // disk
        put16(central, 0); // internal attributes
        put32(central, 0); // external attributes
        put32(central, offset);
        central.append(name);
    }
    const std::uint32_t centralOffset = std::uint32_t(out.size());
    out.append(central);
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    put16(out, std::uint32_t(entries.size()));
    put16(out, std::uint32_t(entries.size()));
    put32(out, std::uint32_t(central.size()));
    put32(out, centralOffset);
    put16(out, 0);
    return out;
}

// The smallest workbook around one sheet part: `sheetXml` is the content of
// <sheetData>, `extra` further entries or replacements (same name wins).
inline QList<Entry> workbookEntries(const QByteArray &sheetData, const QByteArray &workbookExtra = {})
{
    const QByteArray ns = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                          "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";
    return {
        {"[Content_Types].xml",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/"
         "content-types\"/>"},
        {"_rels/.rels",
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship "
         "Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
         "Target=\"xl/workbook.xml\"/></Relationships>"},
        {"xl/workbook.xml", "<workbook " + ns + ">" + workbookExtra
                                + "<sheets><sheet name=\"Data\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels",
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship "
         "Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
         "Target=\"worksheets/sheet1.xml\"/></Relationships>"},
        {"xl/worksheets/sheet1.xml", "<worksheet " + ns + "><sheetData>" + sheetData + "</sheetData></worksheet>"},
    };
}

// `entries` with `replacement` in place of the entry of the same name (or added).
inline QList<Entry> with(QList<Entry> entries, const Entry &replacement)
{
    for (Entry &e : entries) {
        if (e.name == replacement.name) {
            e = replacement;
            return entries;
        }
    }
    entries.append(replacement);
    return entries;
}

} // namespace ziptest
