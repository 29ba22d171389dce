#include "sheetgrid/xlsxpackage.h"

#include "sheetgrid/tablesizecheck.h"
#include "sheetgrid/tabletext.h"
#include "sheetgrid/xlsxblocks.h"
#include "sheetgrid/xmltokenguard.h"

#include <unzip.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>

namespace xlsxfile {

namespace {

using tablefile::FileError;

[[noreturn]] void failWith(const QString &text)
{
    throw FileError(text.toStdString());
}

// Why `part` is refused where, read after the parts before it, it inflated
// beyond `cap`.
QString inflatedBeyond(const QString &part, std::int64_t cap)
{
    return part + QStringLiteral(": with this part the parts read unpacked to more than the ")
           + sheetgrid::intText(cap) + QStringLiteral(" bytes a load unpacks");
}

// Walks the archive's directory, so a damaged one is refused before
// anything is read.
void requireDirectory(unzFile zip)
{
    unz_global_info64 global{};
    if (unzGetGlobalInfo64(zip, &global) == UNZ_OK && global.number_entry == 0)
        return;
    int status = unzGoToFirstFile(zip);
    for (; status == UNZ_OK; status = unzGoToNextFile(zip)) {
        unz_file_info64 info{};
        status = unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0);
        if (status != UNZ_OK)
            break;
    }
    if (status != UNZ_END_OF_LIST_OF_FILE)
        failWith(QStringLiteral("the file is not an .xlsx workbook (damaged zip directory)"));
}

// The zip file's bytes as minizip's stream, read in place.
struct MemoryStream
{
    const char *data = nullptr;
    ZPOS64_T size = 0;
    ZPOS64_T at = 0;
};

voidpf ZCALLBACK memoryOpen(voidpf opaque, const void *, int mode)
{
    return (mode & ZLIB_FILEFUNC_MODE_WRITE) != 0 ? nullptr : opaque;
}

uLong ZCALLBACK memoryRead(voidpf, voidpf stream, void *buffer, uLong size)
{
    auto *s = static_cast<MemoryStream *>(stream);
    const ZPOS64_T n = std::min<ZPOS64_T>(size, s->size - std::min(s->at, s->size));
    std::memcpy(buffer, s->data + s->at, size_t(n));
    s->at += n;
    return uLong(n);
}

uLong ZCALLBACK memoryWrite(voidpf, voidpf, const void *, uLong)
{
    return 0;
}

ZPOS64_T ZCALLBACK memoryTell(voidpf, voidpf stream)
{
    return static_cast<MemoryStream *>(stream)->at;
}

long ZCALLBACK memorySeek(voidpf, voidpf stream, ZPOS64_T offset, int origin)
{
    auto *s = static_cast<MemoryStream *>(stream);
    ZPOS64_T base = 0;
    if (origin == ZLIB_FILEFUNC_SEEK_CUR)
        base = s->at;
    else if (origin == ZLIB_FILEFUNC_SEEK_END)
        base = s->size;
    else if (origin != ZLIB_FILEFUNC_SEEK_SET)
        return -1;
    if (offset > s->size || base > s->size - offset)
        return -1;
    s->at = base + offset;
    return 0;
}

int ZCALLBACK memoryClose(voidpf, voidpf)
{
    return 0;
}

int ZCALLBACK memoryError(voidpf, voidpf)
{
    return 0;
}

// The current zip entry as a device that counts what it inflates and stops at
// the caps, at a token longer than the parser should ever gather, and where
// the part is not text in its encoding.
class EntryDevice : public QIODevice
{
public:
    EntryDevice(unzFile zip, const ReadLimits &limits, std::int64_t &total)
        : m_zip(zip), m_total(total), m_totalCap(limits.totalBytes), m_tokens(limits.tokenBytes)
    {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    bool isSequential() const override { return true; }
    enum class Cap { None, Total, Token } exceeded = Cap::None;
    bool failed = false;
    // The first byte that is not UTF-8 in a UTF-8 part, once the check has
    // come to it, and whether the parser has asked for it since.
    std::optional<std::int64_t> badAt() const { return m_text.badAt(); }
    bool reachedBad = false;
    // What the reader left unparsed is read only for the entry's checksum:
    // it still counts toward the total, but no parser gathers its tokens.
    bool draining = false;

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        if (exceeded != Cap::None || failed || reachedBad)
            return -1;
        if (!draining && m_text.badAt()) {
            // The parser asks beyond the last byte before it.
            reachedBad = true;
            return -1;
        }
        // Bytes held back from the last read go first, topped up with fresh
        // ones: alone they may be only the first bytes of a character, which
        // the parser decodes to nothing and takes for the end of the part.
        const qint64 fromHeld = std::min<qint64>(maxSize, m_held.size() - m_heldAt);
        if (fromHeld > 0) {
            std::memcpy(data, m_held.constData() + m_heldAt, size_t(fromHeld));
            m_heldAt += fromHeld;
        }
        qint64 fresh = 0;
        if (fromHeld < maxSize) {
            fresh = unzReadCurrentFile(m_zip, data + fromHeld, unsigned(std::min<qint64>(maxSize - fromHeld, 1 << 20)));
            if (fresh < 0) {
                failed = true;
                return -1;
            }
            m_total += fresh;
            if (m_total > m_totalCap) {
                exceeded = Cap::Total;
                return -1;
            }
        }
        const qint64 n = fromHeld + fresh;
        if (draining)
            return n;
        // What follows the end of the cells, or a byte that is not UTF-8,
        // waits for the parser's next read. Once a byte is found bad, no
        // other reaches the parser, so what the two watches keep of the
        // bytes beyond it no longer matters.
        const qint64 handed = m_text.check(data, m_cellsEnd.cut(data, n));
        if (handed < n) {
            if (fresh == 0) { // all of it is still held
                m_heldAt -= n - handed;
            } else { // all that was held went out
                m_held.resize(0);
                m_held.append(data + handed, n - handed);
                m_heldAt = 0;
            }
        }
        if (handed == 0 && m_text.badAt()) {
            reachedBad = true;
            return -1;
        }
        if (!m_tokens.feed(data, handed)) {
            exceeded = Cap::Token;
            return -1;
        }
        return handed;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    unzFile m_zip;
    std::int64_t &m_total;
    std::int64_t m_totalCap;
    XmlTokenGuard m_tokens;
    CellsEnd m_cellsEnd;
    PartText m_text;
    // Inflated but not yet handed on: the rest of a block cut short.
    QByteArray m_held;
    qsizetype m_heldAt = 0;
};

} // namespace

// ---- XmlPart -------------------------------------------------------------------

XmlPart::XmlPart(QIODevice *device, QString part, int maxDepth)
    : m_xml(device), m_part(std::move(part)), m_maxDepth(maxDepth)
{
}

void XmlPart::fail(const QString &why) const
{
    failWith(m_part + QStringLiteral(": ") + why);
}

void XmlPart::failLongText(std::optional<std::int64_t> units) const
{
    tablefile::refuseCellText(
        (m_part + QStringLiteral(", line ") + sheetgrid::intText(m_xml.lineNumber())).toStdString(), units);
}

void XmlPart::check()
{
    if (m_checkDevice)
        m_checkDevice(m_xml.error() == QXmlStreamReader::PrematureEndOfDocumentError);
    if (m_xml.hasError())
        fail(m_xml.errorString() + QStringLiteral(" (line ") + sheetgrid::intText(m_xml.lineNumber())
             + QStringLiteral(")"));
}

QXmlStreamReader::TokenType XmlPart::step()
{
    const QXmlStreamReader::TokenType token = m_xml.readNext();
    switch (token) {
    case QXmlStreamReader::StartElement:
        // Refused before the parser holds more open elements than any part needs.
        if (++m_depth > m_maxDepth)
            fail(QStringLiteral("elements nested more than ") + sheetgrid::intText(m_maxDepth)
                 + QStringLiteral(" deep (line ") + sheetgrid::intText(m_xml.lineNumber())
                 + QStringLiteral("), deeper than any workbook needs"));
        break;
    case QXmlStreamReader::EndElement:
        --m_depth;
        break;
    case QXmlStreamReader::DTD:
        // The only place XML entities are declared: refused, so none is expanded.
        fail(QStringLiteral("document type declarations are not accepted"));
    case QXmlStreamReader::EntityReference:
        fail(QStringLiteral("entity references are not accepted"));
    case QXmlStreamReader::Invalid:
        check();
        fail(QStringLiteral("malformed XML"));
    case QXmlStreamReader::EndDocument:
        check();
        break;
    default:
        break;
    }
    return token;
}

bool XmlPart::next()
{
    for (;;) {
        switch (step()) {
        case QXmlStreamReader::StartElement:
        case QXmlStreamReader::EndElement:
            return true;
        case QXmlStreamReader::EndDocument:
            return false;
        default:
            break;
        }
    }
}

std::optional<QString> XmlPart::attribute(QStringView localName, bool namespaced) const
{
    // A const copy: iterating a non-const one would make a deep copy of every attribute.
    const QXmlStreamAttributes attributes = m_xml.attributes();
    for (const QXmlStreamAttribute &attribute : attributes) {
        if (attribute.name() == localName && attribute.namespaceUri().isEmpty() != namespaced)
            return attribute.value().toString();
    }
    return std::nullopt;
}

QString XmlPart::text(qsizetype maxUnits)
{
    QString value;
    for (;;) {
        switch (step()) {
        case QXmlStreamReader::Characters:
            if (m_xml.text().size() > maxUnits - value.size())
                failLongText();
            value += m_xml.text();
            break;
        case QXmlStreamReader::StartElement:
            skip();
            break;
        case QXmlStreamReader::EndElement:
            return value;
        case QXmlStreamReader::EndDocument:
            fail(QStringLiteral("malformed XML"));
        default:
            break; // comments and processing instructions
        }
    }
}

void XmlPart::skip()
{
    for (int open = 1; open > 0;) {
        switch (step()) {
        case QXmlStreamReader::StartElement:
            ++open;
            break;
        case QXmlStreamReader::EndElement:
            --open;
            break;
        case QXmlStreamReader::EndDocument:
            fail(QStringLiteral("malformed XML"));
        default:
            break;
        }
    }
}

// ---- Package -------------------------------------------------------------------

struct Package::Impl
{
    QByteArray bytes;
    MemoryStream stream;
    zlib_filefunc64_def functions{};
    unzFile zip = nullptr;
    ReadLimits limits;
    std::int64_t inflated = 0;

    ~Impl()
    {
        if (zip != nullptr)
            unzClose(zip);
    }
};

Package::Package(const QByteArray &bytes, ReadLimits limits) : d(std::make_unique<Impl>())
{
    d->bytes = bytes;
    d->limits = limits;
    d->stream = {d->bytes.constData(), ZPOS64_T(d->bytes.size()), 0};
    d->functions = {memoryOpen, memoryRead, memoryWrite, memoryTell, memorySeek, memoryClose, memoryError, &d->stream};
    d->zip = unzOpen2_64("", &d->functions);
    if (d->zip == nullptr)
        failWith(QStringLiteral("the file is not an .xlsx workbook (no zip archive)"));
    requireDirectory(d->zip);
}

Package::~Package() = default;

bool Package::has(const QString &part) const
{
    return unzLocateFile(d->zip, part.toUtf8().constData(), 2) == UNZ_OK; // 2: any letter case
}

void Package::requireDeclaredWithinBound(const QStringList &parts)
{
    // Held at the largest value, whatever a hostile archive declares.
    constexpr auto most = ZPOS64_T(std::numeric_limits<std::int64_t>::max());
    ZPOS64_T declared = 0;
    QString each;
    for (const QString &part : parts) {
        unz_file_info64 info{};
        if (!has(part) || unzGetCurrentFileInfo64(d->zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
            continue; // reading it says what is wrong
        declared += std::min(info.uncompressed_size, most - declared);
        each += (each.isEmpty() ? QString() : QStringLiteral(", ")) + part + u' '
                + sheetgrid::intText(std::int64_t(std::min(info.uncompressed_size, most)));
    }
    const std::int64_t cap = d->limits.totalBytes;
    if (d->inflated <= cap && declared <= ZPOS64_T(cap - d->inflated))
        return;
    const std::int64_t total = std::int64_t(std::min(declared, most - ZPOS64_T(d->inflated))) + d->inflated;
    failWith(QStringLiteral("the parts read unpack to ") + sheetgrid::intText(total)
             + QStringLiteral(" bytes, more than the ") + sheetgrid::intText(cap)
             + QStringLiteral(" bytes a load unpacks: as the zip archive declares them, ") + each
             + QStringLiteral(" bytes, after ") + sheetgrid::intText(d->inflated)
             + QStringLiteral(" bytes unpacked from the parts read before"));
}

void Package::read(const QString &part, const std::function<void(XmlPart &)> &read)
{
    if (!has(part))
        failWith(QStringLiteral("the workbook has no part ") + part);
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(d->zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
        failWith(part + QStringLiteral(": damaged zip entry"));
    if ((info.flag & 1) != 0)
        failWith(part + QStringLiteral(": encrypted"));
    // What the entry declares, after what was inflated before (a part read
    // again counts again): refused unread when that is too much already.
    requireDeclaredWithinBound({part});
    if (unzOpenCurrentFile(d->zip) != UNZ_OK)
        failWith(part + QStringLiteral(": cannot be unpacked (unknown compression or damaged entry)"));

    // What it really inflates to is counted as well: the zip library stops at
    // the declared size (what an entry holds beyond it is never unpacked),
    // but the count must not rely on that.
    EntryDevice device(d->zip, d->limits, d->inflated);
    XmlPart xml(&device, part, d->limits.xmlDepth);
    xml.m_checkDevice = [&device, &part, this](bool endedEarly) {
        if (device.exceeded == EntryDevice::Cap::Total)
            failWith(inflatedBeyond(part, d->limits.totalBytes));
        if (device.exceeded == EntryDevice::Cap::Token)
            failWith(part + QStringLiteral(": a text, tag or comment of more than ")
                     + sheetgrid::intText(d->limits.tokenBytes)
                     + QStringLiteral(" bytes, longer than any cell text or workbook setting"));
        if (device.failed)
            failWith(part + QStringLiteral(": damaged compressed data"));
        // A parser that ends early without having asked for the bad byte
        // ended at the bytes before it: with fewer than four it reads no further.
        if (const std::optional<std::int64_t> bad = device.badAt(); bad && (device.reachedBad || endedEarly))
            failWith(part + QStringLiteral(": the part is not UTF-8 text (invalid byte at offset ")
                     + sheetgrid::intText(*bad) + QStringLiteral(")"));
    };
    try {
        read(xml);
        // The rest is read too, so the entry's checksum is verified.
        device.draining = true;
        char rest[16384];
        while (device.read(rest, sizeof rest) > 0) {
        }
        xml.check();
    } catch (...) {
        unzCloseCurrentFile(d->zip);
        throw;
    }
    xml.m_checkDevice = {};
    if (unzCloseCurrentFile(d->zip) != UNZ_OK)
        failWith(part + QStringLiteral(": damaged compressed data (checksum)"));
}

QString Package::resolve(const QString &source, const QString &target)
{
    QStringList segments;
    if (!target.startsWith(u'/')) {
        segments = source.split(u'/');
        segments.removeLast(); // the folder of the source part
    }
    for (const QString &segment : target.split(u'/')) {
        if (segment.isEmpty() || segment == u".")
            continue;
        if (segment == u"..") {
            if (!segments.isEmpty())
                segments.removeLast();
            continue;
        }
        segments.append(segment);
    }
    return segments.join(u'/');
}

QString Package::relationshipsOf(const QString &part)
{
    const qsizetype slash = part.lastIndexOf(u'/');
    return part.left(slash + 1) + QStringLiteral("_rels/") + part.mid(slash + 1) + QStringLiteral(".rels");
}

} // namespace xlsxfile
