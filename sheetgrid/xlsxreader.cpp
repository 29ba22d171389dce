/*
 * Reads the sheets of an .xlsx workbook as rows of text. The constructor runs readPackage, which
 * finds the workbook part through the package's root relationships and gathers the sheet names,
 * each sheet's part, the active tab, the 1904 date setting and the parts holding shared strings
 * and styles. readSheet then checks the sizes those parts declare, reads the shared strings and
 * styles again, streams the sheet part and turns each cell's stored value into text by its type.
 * Cells are gathered with their positions and then placed into rows sized to the used range.
 */
#include "sheetgrid/xlsxreader.h"

#include "sheetgrid/tablelimits.h"
#include "sheetgrid/tablesizecheck.h"
#include "sheetgrid/tabletext.h"
#include "sheetgrid/xlsxescapes.h"
#include "sheetgrid/xlsxpackage.h"
#include "sheetgrid/xlsxvalues.h"

#include "fitcore/numtext.h"

#include <QHash>

#include <algorithm>
#include <charconv>
#include <string>
#include <tuple>
#include <vector>

namespace xlsxfile {

namespace {

using tablefile::FileError;

// A non-negative decimal integer attribute; no value when it is none.
std::optional<std::int64_t> wholeNumber(QStringView text)
{
    text = text.trimmed();
    // At most 18 digits, so the value stays below 10^18 and the loop below cannot overflow int64;
    // a sign, a point or any other character gives no value, e.g. " 42 " gives 42 but "-1" and
    // "4.0" give none.
    if (text.isEmpty() || text.size() > 18)
        return std::nullopt;
    std::int64_t value = 0;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

bool typeIs(const QString &type, const char *suffix)
{
    // Relationship types are matched by their ending only, so "/worksheet" matches any type URI
    // that ends that way.
    return type.endsWith(QLatin1StringView(suffix));
}

struct Relationship
{
    QString type;
    QString target; // resolved part name
};

// Maps each relationship Id to its type and resolved target; an absent relationships part gives an
// empty map, and a duplicate Id keeps the later entry because insert replaces.
QHash<QString, Relationship> readRelationships(Package &package, const QString &part)
{
    QHash<QString, Relationship> found;
    const QString relsPart = Package::relationshipsOf(part);
    if (!package.has(relsPart))
        return found;
    package.read(relsPart, [&](XmlPart &xml) {
        while (xml.next()) {
            if (!xml.isStart() || xml.name() != u"Relationship")
                continue;
            // External targets name no part of the package, so they are left out.
            if (xml.attribute(u"TargetMode").value_or(QString()) == u"External")
                continue;
            const auto id = xml.attribute(u"Id");
            const auto target = xml.attribute(u"Target");
            if (id && target)
                found.insert(*id, {xml.attribute(u"Type").value_or(QString()), Package::resolve(part, *target)});
        }
    });
    return found;
}

// The longest stored string gathered: escapes are seven characters for one,
// so a string stored up to seven times as long as a cell's text may still
// decode to one; what it decodes to is then held to a cell's limit.
constexpr qsizetype kMaxStoredUnits = 7 * sheetgrid::kMaxCellTextUnits;

// The text of a rich string (<si> or <is>): its own <t> and the <t> of every
// run, in order; phonetic runs (<rPh>) and formatting are left out. Each <t>
// is decoded on its own: an escape never spans two. Refused as soon as it
// grows longer than a cell holds.
QString richText(XmlPart &xml)
{
    QString text;
    // Depth 1 stands for the <si> or <is> element itself; text() and skip() consume the end tags
    // of <t> and other children, so only the end of an <r> or of the outer element lowers it, and
    // the loop stops at the outer end.
    int depth = 1;
    while (depth > 0 && xml.next()) {
        if (!xml.isStart()) {
            --depth;
        } else if (xml.name() == u"t") {
            text += decodeEscapes(xml.text(kMaxStoredUnits));
            // Checked after each <t>, so a string of many short runs is refused as soon as the sum
            // passes a cell's limit rather than after it is all gathered.
            if (!sheetgrid::fitsCellText(text.size()))
                xml.failLongText(text.size());
        } else if (xml.name() == u"r") {
            ++depth;
        } else {
            xml.skip();
        }
    }
    return text;
}

// "B12" -> (11, 1); refused beyond the sheet's last row and column.
std::pair<int, int> cellPosition(const XmlPart &xml, const QString &ref)
{
    qsizetype at = 0;
    std::int64_t col = 0;
    // Only upper-case letters count and at most four are read; a fifth letter is left for
    // wholeNumber, which then refuses the reference. "AA1" gives col 27, so column index 26.
    while (at < ref.size() && at < 4 && ref[at] >= u'A' && ref[at] <= u'Z') {
        col = col * 26 + (ref[at].unicode() - u'A' + 1);
        ++at;
    }
    const auto row = wholeNumber(QStringView(ref).mid(at));
    // at == 0 means the reference had no column letters, e.g. "12" or "b12".
    if (at == 0 || !row || *row < 1)
        xml.fail(QStringLiteral("invalid cell reference \"") + ref.left(40) + QStringLiteral("\""));
    // With four letters the column can reach 475254, so it is held to the sheet's last column
    // (XFD) before converting to int.
    if (*row > sheetgrid::kMaxTableRows || col > sheetgrid::kMaxTableColumns)
        xml.fail(QStringLiteral("cell reference ") + ref + QStringLiteral(" lies beyond the last row (")
                 + sheetgrid::intText(sheetgrid::kMaxTableRows)
                 + QStringLiteral(") or column (XFD) of a sheet"));
    return {int(*row - 1), int(col - 1)};
}

// "2024-01-15T13:05:00.25Z" -> "2024-01-15 13:05:00.250000"; other texts unchanged.
QString isoDateText(const QString &stored)
{
    const QString text = stored.trimmed();
    auto at = [&text](qsizetype i) { return i < text.size() ? text[i] : QChar(); };
    auto digitsAt = [&text](qsizetype from, qsizetype count) {
        if (from + count > text.size())
            return false;
        for (qsizetype i = from; i < from + count; ++i)
            if (text[i] < u'0' || text[i] > u'9')
                return false;
        return true;
    };
    // Only a text starting "dddd-dd-dd" is treated as a date; anything else is returned as stored,
    // untrimmed.
    if (!digitsAt(0, 4) || at(4) != u'-' || !digitsAt(5, 2) || at(7) != u'-' || !digitsAt(8, 2))
        return stored;
    QString result = text.left(10) + u' ';
    // A date alone gets midnight: "2024-01-15" becomes "2024-01-15 00:00:00".
    if (text.size() == 10)
        return result + QStringLiteral("00:00:00");
    if ((text[10] != u'T' && text[10] != u' ') || !digitsAt(11, 2) || at(13) != u':' || !digitsAt(14, 2)
        || at(16) != u':' || !digitsAt(17, 2))
        return stored;
    result += text.mid(11, 8);
    qsizetype next = 19;
    if (at(next) == u'.') {
        QString fraction;
        for (++next; next < text.size() && text[next] >= u'0' && text[next] <= u'9'; ++next)
            fraction += text[next];
        // The fraction is cut, not rounded, to six digits and padded with zeros: ".25" becomes
        // ".250000", ".1234567" becomes ".123456", and ".0" is dropped.
        fraction = fraction.left(6).leftJustified(6, u'0');
        if (fraction != QStringLiteral("000000"))
            result += u'.' + fraction;
    }
    const QString zone = text.mid(next);
    // Only no zone or "Z" is accepted; an offset such as "+02:00" leaves the text unchanged.
    if (!zone.isEmpty() && zone != u"Z")
        return stored;
    return result;
}

// A value with its zero-based row and column, collected before the row count is known.
struct Cell
{
    int row;
    int col;
    QString text;
};

} // namespace

// Lives as long as the Workbook, so the package and its running count of inflated bytes are shared
// by every sheet read; names and sheetParts are kept at the same indexes.
struct Workbook::Impl
{
    Package package;
    QString workbookPart;
    QStringList names;
    QStringList sheetParts; // "" for a sheet without a part of its own
    QString sharedStringsPart;
    QString stylesPart;
    bool date1904 = false;
    int active = 0;

    Impl(const QByteArray &bytes, ReadLimits limits) : package(bytes, limits) {}

    void readPackage();
    QStringList readSharedStrings();
    std::vector<NumberKind> readStyles();
};

void Workbook::Impl::readPackage()
{
    workbookPart = QStringLiteral("xl/workbook.xml");
    // For an empty part name relationshipsOf gives "_rels/.rels", and resolve from "" drops the
    // empty folder, so targets are taken from the package root.
    for (const Relationship &rel : readRelationships(package, QString())) {
        if (typeIs(rel.type, "/officeDocument"))
            workbookPart = rel.target;
    }
    const QHash<QString, Relationship> rels = readRelationships(package, workbookPart);

    // Kept in step with names, so the id at index i belongs to sheet i.
    QStringList ids;
    int activeTab = 0;
    package.read(workbookPart, [&](XmlPart &xml) {
        while (xml.next()) {
            if (!xml.isStart())
                continue;
            if (xml.name() == u"workbookPr") {
                const QString value = xml.attribute(u"date1904").value_or(QString());
                // Only "1" or "true" turns it on; an absent or other value keeps the 1900 system.
                date1904 = value == u"1" || value == u"true";
            } else if (xml.name() == u"workbookView") {
                // The first view is the one the workbook opens in.
                if (const auto tab = wholeNumber(xml.attribute(u"activeTab").value_or(QString())); tab && ids.isEmpty())
                    activeTab = int(std::min<std::int64_t>(*tab, 1 << 30));
            } else if (xml.name() == u"sheet") {
                const auto name = xml.attribute(u"name");
                if (!name)
                    xml.fail(QStringLiteral("a sheet without a name"));
                names.append(*name);
                // The namespaced id links the sheet to its relationship; an absent one is kept as
                // "", which matches no relationship and so loads as an empty sheet.
                ids.append(xml.attribute(u"id", true).value_or(QString()));
            } else if (xml.name() == u"definedNames" || xml.name() == u"extLst") {
                // Skipped whole, so nothing nested in them, such as an element that happens to be
                // named sheet, is read as a sheet.
                xml.skip();
            }
        }
    });
    if (names.isEmpty())
        throw FileError("the workbook has no sheets");
    // An active tab past the last sheet falls back to the first, e.g. activeTab 5 with three
    // sheets gives 0.
    active = activeTab < names.size() ? activeTab : 0;
    for (const QString &id : ids) {
        const auto rel = rels.constFind(id);
        // Chart sheets and other sheets without cells load as empty sheets.
        sheetParts.append(rel != rels.constEnd() && typeIs(rel->type, "/worksheet") ? rel->target : QString());
    }
    for (const Relationship &rel : rels) {
        if (typeIs(rel.type, "/sharedStrings"))
            sharedStringsPart = rel.target;
        else if (typeIs(rel.type, "/styles"))
            stylesPart = rel.target;
    }
}

// The list index is the shared-string index the cells use, in the order of the <si> elements; an
// absent part gives an empty list.
QStringList Workbook::Impl::readSharedStrings()
{
    QStringList strings;
    if (sharedStringsPart.isEmpty())
        return strings;
    package.read(sharedStringsPart, [&](XmlPart &xml) {
        while (xml.next()) {
            if (!xml.isStart() || xml.name() != u"si")
                continue;
            // Checked before appending, so the list never holds more entries than the table has
            // cells.
            if (strings.size() >= sheetgrid::kMaxTableCells)
                xml.fail(QStringLiteral("more than ") + sheetgrid::intText(sheetgrid::kMaxTableCells)
                         + QStringLiteral(" shared strings"));
            strings.append(richText(xml));
        }
    });
    return strings;
}

// Gives one NumberKind per cell format in <cellXfs>, indexed by a cell's s attribute; empty when
// the workbook has no styles part.
std::vector<NumberKind> Workbook::Impl::readStyles()
{
    std::vector<NumberKind> kinds;
    if (stylesPart.isEmpty())
        return kinds;
    QHash<std::int64_t, QString> codes;
    std::vector<std::int64_t> formatIds;
    package.read(stylesPart, [&](XmlPart &xml) {
        while (xml.next()) {
            if (!xml.isStart())
                continue;
            if (xml.name() == u"numFmt") {
                const auto id = wholeNumber(xml.attribute(u"numFmtId").value_or(QString()));
                if (id)
                    codes.insert(*id, xml.attribute(u"formatCode").value_or(QString()));
            } else if (xml.name() == u"cellXfs") {
                // Reads until the end tag of <cellXfs>; each <xf> is skipped after its id is
                // taken, so its children are not scanned.
                while (xml.next() && !(!xml.isStart() && xml.name() == u"cellXfs")) {
                    if (xml.isStart() && xml.name() == u"xf") {
                        // An <xf> without a usable numFmtId counts as format 0.
                        formatIds.push_back(wholeNumber(xml.attribute(u"numFmtId").value_or(QString())).value_or(0));
                        xml.skip();
                    }
                }
            } else if (xml.name() == u"cellStyleXfs" || xml.name() == u"fonts" || xml.name() == u"fills"
                       || xml.name() == u"borders" || xml.name() == u"dxfs" || xml.name() == u"extLst") {
                // <cellStyleXfs> also holds <xf> elements; skipping it keeps them out of the cell
                // formats.
                xml.skip();
            }
        }
    });
    // Codes are looked up only after the whole part is read, so a <numFmt> placed after <cellXfs>
    // still applies.
    kinds.reserve(formatIds.size());
    for (const std::int64_t id : formatIds) {
        const auto code = codes.constFind(id);
        kinds.push_back(code != codes.constEnd() ? formatCodeKind(*code)
                                                 : builtinFormatKind(int(std::min<std::int64_t>(id, 1 << 20))));
    }
    return kinds;
}

Workbook::Workbook(const QByteArray &bytes, ReadLimits limits) : d(std::make_unique<Impl>(bytes, limits))
{
    // Runs at construction, so names and the active sheet are ready before any sheet is read and a
    // damaged workbook is refused at once.
    d->readPackage();
}

Workbook::~Workbook() = default;

QStringList Workbook::sheetNames() const
{
    return d->names;
}

int Workbook::activeSheet() const
{
    return d->active;
}

tablefile::Rows Workbook::readSheet(int index)
{
    if (index < 0 || index >= d->names.size())
        throw FileError("the workbook has no sheet " + fitcore::numberText(std::int64_t(index) + 1));
    const QString part = d->sheetParts.at(index);
    if (part.isEmpty())
        return {};
    // The parts this sheet needs, refused before any is unpacked when they
    // declare too much together.
    QStringList parts;
    for (const QString &needed : {d->sharedStringsPart, d->stylesPart, part})
        if (!needed.isEmpty())
            parts.append(needed);
    // The package's count of inflated bytes is never reset, so each sheet read adds the shared
    // strings and styles again toward the one total cap.
    d->package.requireDeclaredWithinBound(parts);
    const QStringList shared = d->readSharedStrings();
    const std::vector<NumberKind> styles = d->readStyles();

    std::vector<Cell> cells;
    int lastRow = -1;
    int lastCol = -1;
    d->package.read(part, [&](XmlPart &xml) {
        int row = -1; // current row, zero-based
        int col = -1; // last cell's column in it
        // The first start element is the root and is passed over without skipping, since the cells
        // lie inside it.
        bool rootSeen = false;
        bool inData = false;
        while (xml.next()) {
            if (!xml.isStart()) {
                // Ends the parse at the end of the cells; Package::read reads the rest only to
                // check the entry.
                if (xml.name() == u"sheetData")
                    break; // nothing after the cells matters
                continue;
            }
            const QStringView name = xml.name();
            if (!rootSeen) {
                rootSeen = true;
                continue;
            }
            // Everything before <sheetData> (sheet settings, column widths and the like) is
            // skipped whole.
            if (!inData) {
                if (name == u"sheetData")
                    inData = true;
                else
                    xml.skip();
                continue;
            }
            if (name == u"row") {
                if (const auto r = xml.attribute(u"r")) {
                    const auto number = wholeNumber(*r);
                    if (!number || *number < 1)
                        xml.fail(QStringLiteral("invalid row number \"") + r->left(40) + QStringLiteral("\""));
                    if (*number > sheetgrid::kMaxTableRows)
                        xml.fail(QStringLiteral("row ") + *r + QStringLiteral(" lies beyond the last row (")
                                 + sheetgrid::intText(sheetgrid::kMaxTableRows)
                                 + QStringLiteral(") of a sheet"));
                    // A numbered row may jump ahead or go back; cells then land at the row given.
                    row = int(*number - 1);
                } else {
                    // An unnumbered row follows the previous one: the first becomes row 0.
                    if (row + 1 >= sheetgrid::kMaxTableRows)
                        xml.fail(QStringLiteral("rows beyond the last row of a sheet"));
                    ++row;
                }
                // Resets the column so the first cell without a reference lands in column A.
                col = -1;
                continue;
            }
            if (name != u"c") {
                xml.skip();
                continue;
            }

            // A cell: placed by its reference, or after the previous one.
            int cellRow = std::max(row, 0);
            int cellCol = col + 1;
            if (const auto ref = xml.attribute(u"r")) {
                std::tie(cellRow, cellCol) = cellPosition(xml, *ref);
                // A reference also moves the current row and column, so after <c r="C5"> a cell
                // without one lands at D5, row 4 and column 3.
                row = cellRow;
            } else if (cellCol >= sheetgrid::kMaxTableColumns) {
                xml.fail(QStringLiteral("cells beyond the last column (XFD) of a sheet"));
            }
            col = cellCol;
            // A cell without a type is a number.
            const QString type = xml.attribute(u"t").value_or(QStringLiteral("n"));
            // An absent or unreadable style index is 0, the default cell format.
            const std::int64_t style = wholeNumber(xml.attribute(u"s").value_or(QString())).value_or(0);

            std::optional<QString> stored; // <v>
            std::optional<QString> inlineText; // <is>
            // Stops at the end tag of <c>: text() and richText() consume the end tags of <v> and
            // <is>, so the next end element seen is the cell's own.
            while (xml.next() && xml.isStart()) {
                if (xml.name() == u"v")
                    stored = xml.text(kMaxStoredUnits);
                else if (xml.name() == u"is")
                    inlineText = richText(xml);
                else
                    xml.skip(); // the formula and anything else: its stored result is what counts
            }

            // An empty <v/> (as some writers leave a formula without result) is no value,
            // except for a text, where it is the empty text.
            if (stored && type != u"str" && type != u"inlineStr" && stored->trimmed().isEmpty())
                stored.reset();
            // Only a failure names the cell: no label is built for the cells that read well.
            const auto where = [&] { return QStringLiteral("cell ") + tablefile::cellLabel(cellRow, cellCol); };
            std::optional<QString> value;
            if (type == u"s") {
                if (stored) {
                    const auto at = wholeNumber(*stored);
                    // The stored value is an index into the shared strings: with three strings,
                    // "3" is refused.
                    if (!at || *at >= shared.size())
                        xml.fail(where() + QStringLiteral(": no shared string ") + stored->left(40));
                    value = shared.at(qsizetype(*at));
                }
            } else if (type == u"inlineStr") {
                // An inline rich string is taken before a <v> of the same cell.
                if (inlineText)
                    value = inlineText;
                else if (stored)
                    value = decodeEscapes(*stored);
            } else if (type == u"str") {
                if (stored)
                    value = decodeEscapes(*stored);
            } else if (type == u"b") {
                if (stored) {
                    value = booleanText(*stored);
                    if (!value)
                        xml.fail(where() + QStringLiteral(": \"") + stored->left(40) + QStringLiteral("\" is no boolean"));
                }
            } else if (type == u"e") {
                // An error value is kept as stored, without decoding escapes; an absent <v> gives
                // no value.
                value = stored;
            } else if (type == u"d") {
                if (stored)
                    value = isoDateText(*stored);
            } else if (type == u"n") {
                if (stored) {
                    value = numberValueText(*stored);
                    if (!value)
                        xml.fail(where() + QStringLiteral(": \"") + stored->left(40) + QStringLiteral("\" is no number"));
                    // Only a style whose format is a date or time turns the number into a date; a
                    // style index beyond the formats keeps the number text.
                    if (style >= 0 && style < std::int64_t(styles.size()) && styles[size_t(style)] == NumberKind::DateTime) {
                        double serial = 0.0;
                        const std::string latin = stored->trimmed().toStdString();
                        const auto parsed = std::from_chars(latin.data(), latin.data() + latin.size(), serial);
                        // The whole trimmed text must parse as a double; where it does not, or
                        // serialDateText gives nothing, the number text is kept.
                        if (parsed.ec == std::errc() && parsed.ptr == latin.data() + latin.size())
                            value = serialDateText(serial, d->date1904).value_or(*value);
                    }
                }
            } else {
                // An unknown type is refused even when the cell holds no value.
                xml.fail(where() + QStringLiteral(": unknown cell type \"") + type.left(20) + QStringLiteral("\""));
            }
            // Cells with no value do not widen the row and column counts.
            if (!value)
                continue; // no value: not part of the used range
            if (!sheetgrid::fitsCellText(value->size()))
                tablefile::refuseCellText(where().toStdString(), value->size());

            lastRow = std::max(lastRow, cellRow);
            lastCol = std::max(lastCol, cellCol);
            // Refused as soon as the used range outgrows the table, before it fills memory.
            tablefile::requireTableSize(std::int64_t(lastRow) + 1, std::int64_t(lastCol) + 1,
                                        tablefile::Counted::SoFar);
            // Each stored value counts, even one that repeats an earlier position.
            if (std::int64_t(cells.size()) >= sheetgrid::kMaxTableCells)
                xml.fail(QStringLiteral("more than ") + sheetgrid::intText(sheetgrid::kMaxTableCells)
                         + QStringLiteral(" values"));
            cells.push_back({cellRow, cellCol, std::move(*value)});
        }
    });

    // lastRow stays -1 when no cell held a value, giving no rows; rows without values stay empty
    // lists.
    tablefile::Rows rows(qsizetype(lastRow) + 1);
    for (Cell &cell : cells) {
        QStringList &row = rows[cell.row];
        // Each row is only as long as its last value, so rows may differ in length.
        if (row.size() <= cell.col)
            row.resize(cell.col + 1);
        // Where two cells share a position, the later one in the part overwrites the earlier.
        row[cell.col] = std::move(cell.text);
    }
    return rows;
}

} // namespace xlsxfile
