#include "sheetgrid/xlsxpackage.h"

#include "sheetgrid/tablesizecheck.h"
#include "sheetgrid/tabletext.h"
#include "sheetgrid/xmltokenguard.h"

#include <unzip.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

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

// Where a block of a part is cut so the parser can stop at the end of a
// worksheet's cells. The parser decodes each block it reads as a whole, so
// bytes that are not UTF-8 after </sheetData> would refuse the sheet where
// they share its block, though the reader never parses them. A block is cut
// just after the ">" of an end tag of sheetData (any prefix, any white space)
// or of an empty <sheetData/>; what comes before reaches the parser in the
// same blocks as ever. Such a tag in a comment or a text cuts a block
// elsewhere: the parser reads the same, and bytes after the cut that it cannot
// decode are still refused, though as a premature end of the part.
class CellsEnd
{
public:
    // How much of `data` to hand on: up to that ">", else all of it.
    qsizetype cut(const char *data, qsizetype size)
    {
        const std::string_view block(data, size_t(size));
        std::ptrdiff_t from = 0; // where to look on, in `block`
        std::optional<std::ptrdiff_t> end;
        while (!end) {
            if (m_tag == Tag::None) {
                const std::optional<std::ptrdiff_t> name = findName(block, from);
                if (!name)
                    break;
                m_tag = tagOf(block, *name);
                from = *name + std::ptrdiff_t(kName.size());
                continue;
            }
            const size_t close = block.find('>', size_t(from));
            if (close == std::string_view::npos)
                break;
            if (m_tag == Tag::End || byteAt(block, std::ptrdiff_t(close) - 1) == '/')
                end = std::ptrdiff_t(close) + 1;
            m_tag = Tag::None;
            from = std::ptrdiff_t(close) + 1;
        }
        const std::string_view handed = block.substr(0, size_t(end.value_or(size)));
        m_before.append(handed.substr(handed.size() - std::min(handed.size(), kKept)));
        m_before.erase(0, m_before.size() - std::min(m_before.size(), kKept));
        return end.value_or(size);
    }

private:
    enum class Tag { None, Start, End }; // of the name last found, until its ">"
    static constexpr std::string_view kName = "sheetData";
    static constexpr std::ptrdiff_t kLongestPrefix = 32; // longer ones are not looked for
    // Enough to look back over a prefix from a name begun before the block.
    static constexpr size_t kKept = 64;

    // The byte at `i` of `block`, or before it among the bytes handed on
    // before (i < 0); 0 beyond those kept.
    char byteAt(std::string_view block, std::ptrdiff_t i) const
    {
        if (i >= 0)
            return block[size_t(i)];
        const std::ptrdiff_t kept = std::ptrdiff_t(m_before.size()) + i;
        return kept >= 0 ? m_before[size_t(kept)] : '\0';
    }

    // Where the name next begins from `from`; before the block (< 0) where it
    // began among the bytes handed on before.
    std::optional<std::ptrdiff_t> findName(std::string_view block, std::ptrdiff_t from) const
    {
        if (from == 0) {
            const std::string_view tail = std::string_view(m_before).substr(
                m_before.size() - std::min(m_before.size(), kName.size() - 1));
            const std::string joined = std::string(tail) + std::string(block.substr(0, kName.size() - 1));
            if (const size_t at = joined.find(kName); at != std::string::npos)
                return std::ptrdiff_t(at) - std::ptrdiff_t(tail.size());
        }
        const size_t at = block.find(kName, size_t(from));
        if (at == std::string_view::npos)
            return std::nullopt;
        return std::ptrdiff_t(at);
    }

    // Whether the name at `at` is that of a start tag, an end tag or neither.
    Tag tagOf(std::string_view block, std::ptrdiff_t at) const
    {
        std::ptrdiff_t i = at - 1;
        if (byteAt(block, i) == ':') {
            const auto inPrefix = [](char c) {
                return c != '\0' && c != '<' && c != '>' && c != '/' && c != ' ' && c != '\t' && c != '\r'
                       && c != '\n' && c != '"' && c != '\'' && c != '=';
            };
            do
                --i;
            while (i > at - kLongestPrefix && inPrefix(byteAt(block, i)));
        }
        if (byteAt(block, i) == '<')
            return Tag::Start;
        if (byteAt(block, i) == '/' && byteAt(block, i - 1) == '<')
            return Tag::End;
        return Tag::None;
    }

    std::string m_before; // the last bytes handed on
    Tag m_tag = Tag::None;
};

// The current zip entry as a device that counts what it inflates and stops at
// the caps, and at a token longer than the parser should ever gather.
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
    // What the reader left unparsed is read only for the entry's checksum:
    // it still counts toward the total, but no parser gathers its tokens.
    bool draining = false;

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        if (exceeded != Cap::None || failed)
            return -1;
        const bool fromHeld = m_heldAt < m_held.size();
        qint64 n = 0;
        if (fromHeld) {
            n = std::min<qint64>(maxSize, m_held.size() - m_heldAt);
            std::memcpy(data, m_held.constData() + m_heldAt, size_t(n));
            m_heldAt += n;
        } else {
            n = unzReadCurrentFile(m_zip, data, unsigned(std::min<qint64>(maxSize, 1 << 20)));
            if (n < 0) {
                failed = true;
                return -1;
            }
            m_total += n;
            if (m_total > m_totalCap) {
                exceeded = Cap::Total;
                return -1;
            }
        }
        if (draining)
            return n;
        // What follows the end of the cells waits for the parser's next read.
        const qint64 handed = m_cellsEnd.cut(data, n);
        if (handed < n) {
            if (fromHeld) {
                m_heldAt -= n - handed;
            } else {
                m_held = QByteArray(data + handed, n - handed);
                m_heldAt = 0;
            }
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
    // Inflated but not yet handed on: the rest of a block cut by m_cellsEnd.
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
        m_checkDevice();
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
    xml.m_checkDevice = [&device, &part, this] {
        if (device.exceeded == EntryDevice::Cap::Total)
            failWith(inflatedBeyond(part, d->limits.totalBytes));
        if (device.exceeded == EntryDevice::Cap::Token)
            failWith(part + QStringLiteral(": a text, tag or comment of more than ")
                     + sheetgrid::intText(d->limits.tokenBytes)
                     + QStringLiteral(" bytes, longer than any cell text or workbook setting"));
        if (device.failed)
            failWith(part + QStringLiteral(": damaged compressed data"));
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
