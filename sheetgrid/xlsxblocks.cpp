// What the .xlsx reader's device watches in the blocks it hands the parser
// (see xlsxblocks.h).

#include "sheetgrid/xlsxblocks.h"

#include <QByteArrayView>
#include <QStringConverter>

#include <algorithm>

namespace xlsxfile {

namespace {

constexpr std::string_view kName = "sheetData";
// Enough to look back over a name begun before the block and the "</" before it.
constexpr size_t kKept = 16;

// A byte of a tag's name or prefix: anything up to what ends a name. Names
// are not checked here; the parser does that.
bool inName(char c)
{
    return c != '\0' && c != '<' && c != '>' && c != '/' && c != ' ' && c != '\t' && c != '\r' && c != '\n'
           && c != '"' && c != '\'' && c != '=';
}

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// What may follow the name of a start or end tag.
bool endsName(char c)
{
    return c == '>' || c == '/' || isSpace(c);
}

} // namespace

// ---- CellsEnd ------------------------------------------------------------------

// The byte at `i` of `block`, or before it among the bytes handed on before
// (i < 0); 0 beyond those kept.
char CellsEnd::byteAt(std::string_view block, std::ptrdiff_t i) const
{
    if (i >= 0)
        return block[size_t(i)];
    const std::ptrdiff_t kept = std::ptrdiff_t(m_before.size()) + i;
    return kept >= 0 ? m_before[size_t(kept)] : '\0';
}

// Where the name next begins from `from`; before the block (< 0) where it
// began among the bytes handed on before.
std::optional<std::ptrdiff_t> CellsEnd::findName(std::string_view block, std::ptrdiff_t from) const
{
    if (from == 0) {
        const std::string_view tail =
            std::string_view(m_before).substr(m_before.size() - std::min(m_before.size(), kName.size() - 1));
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
CellsEnd::Tag CellsEnd::tagOf(std::string_view block, std::ptrdiff_t at) const
{
    std::ptrdiff_t i = at - 1;
    if (byteAt(block, i) == ':') {
        // A prefix, of any length: back over it to what opened the tag.
        do
            --i;
        while (i >= 0 && inName(block[size_t(i)]));
        if (i < 0)
            return m_open; // it began in the bytes handed before
    }
    return openedBy(block, i);
}

// The tag whose name follows the byte at `i`: "<" opens a start tag, "</" an end tag.
CellsEnd::Tag CellsEnd::openedBy(std::string_view block, std::ptrdiff_t i) const
{
    if (byteAt(block, i) == '<')
        return Tag::Start;
    if (byteAt(block, i) == '/' && byteAt(block, i - 1) == '<')
        return Tag::End;
    return Tag::None;
}

// Keeps what the next blocks need of the bytes just handed on.
void CellsEnd::handed(std::string_view bytes)
{
    std::ptrdiff_t i = std::ptrdiff_t(bytes.size()) - 1;
    while (i >= 0 && inName(bytes[size_t(i)]))
        --i;
    if (i >= 0) // else the name the bytes before ended in goes on
        m_open = openedBy(bytes, i);
    m_before.append(bytes.substr(bytes.size() - std::min(bytes.size(), kKept)));
    m_before.erase(0, m_before.size() - std::min(m_before.size(), kKept));
}

qsizetype CellsEnd::cut(const char *data, qsizetype size)
{
    const std::string_view block(data, size_t(size));
    std::ptrdiff_t from = 0; // where to look on, in `block`
    std::optional<std::ptrdiff_t> end;
    if (m_nameEnded != Tag::None && size > 0) {
        if (endsName(block[0]))
            m_tag = m_nameEnded;
        m_nameEnded = Tag::None;
    }
    while (!end) {
        if (m_tag == Tag::None) {
            const std::optional<std::ptrdiff_t> name = findName(block, from);
            if (!name)
                break;
            from = *name + std::ptrdiff_t(kName.size());
            // A longer name, as sheetDataX, is none: told first, as the cheaper test.
            if (from < size && !endsName(block[size_t(from)]))
                continue;
            const Tag tag = tagOf(block, *name);
            if (from == size) {
                m_nameEnded = tag; // the next block's first byte decides
                break;
            }
            m_tag = tag;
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
    const qsizetype kept = end.value_or(size);
    handed(block.substr(0, size_t(kept)));
    return kept;
}

// ---- PartText ------------------------------------------------------------------

bool decodedAsUtf8(std::string_view head)
{
    const std::optional<QStringConverter::Encoding> byData =
        QStringConverter::encodingForData(QByteArrayView(head.data(), qsizetype(head.size())), u'<');
    if (byData && *byData != QStringConverter::Utf8)
        return false;
    if (head.substr(0, 3) == "\xEF\xBB\xBF")
        head.remove_prefix(3);
    if (head.substr(0, 5) != "<?xml" || head.size() < 6 || !isSpace(head[5]))
        return true; // no declaration
    const size_t close = head.find("?>");
    if (close == std::string_view::npos)
        return false;
    const std::string_view declaration = head.substr(0, close);
    size_t at = declaration.find("encoding");
    if (at == std::string_view::npos)
        return true;
    at += 8;
    while (at < declaration.size() && isSpace(declaration[at]))
        ++at;
    if (at >= declaration.size() || declaration[at] != '=')
        return false;
    ++at;
    while (at < declaration.size() && isSpace(declaration[at]))
        ++at;
    if (at >= declaration.size() || (declaration[at] != '"' && declaration[at] != '\''))
        return false;
    const size_t valueEnd = declaration.find(declaration[at], at + 1);
    if (valueEnd == std::string_view::npos)
        return false;
    // The parser decodes through the decoder the name gives, which may be
    // UTF-8 under an alias Qt knows only through ICU (windows-65001,
    // ibm-1208): its own name for what it decodes tells.
    const std::string name(declaration.substr(at + 1, valueEnd - at - 1));
    const QStringDecoder named(name.c_str());
    const std::optional<QStringConverter::Encoding> decodes =
        named.isValid() ? QStringConverter::encodingForName(named.name()) : std::nullopt;
    return decodes == QStringConverter::Utf8;
}

qsizetype PartText::check(const char *data, qsizetype size)
{
    if (m_bad || size == 0)
        return 0;
    if (m_judged == Judged::NotYet)
        m_judged = decodedAsUtf8(std::string_view(data, size_t(size))) ? Judged::Utf8 : Judged::Other;
    if (m_judged == Judged::Other)
        return size;
    const std::int64_t start = m_text.fed();
    m_bad = m_text.feed(data, size);
    return m_bad ? qsizetype(std::max<std::int64_t>(*m_bad - start, 0)) : size;
}

} // namespace xlsxfile
