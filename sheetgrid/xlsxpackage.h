#pragma once
// The zip package of an .xlsx workbook: finding parts, resolving the targets
// of relationships, and reading a part as XML with every inflated byte
// counted against the caps and the depth of its elements and the length of
// its tokens bounded. Internal to the .xlsx reader.

#include "sheetgrid/xlsxreader.h"

#include <QString>
#include <QStringList>
#include <QStringView>
#include <QXmlStreamReader>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace xlsxfile {

// A part's XML, advanced element by element. Every failure (malformed XML, a
// document type declaration, elements nested too deep, a cap exceeded, a
// damaged zip entry) throws a FileError naming the part.
class XmlPart
{
public:
    // Moves to the next start or end element; false at the end of the part.
    bool next();
    bool isStart() const { return m_xml.tokenType() == QXmlStreamReader::StartElement; }
    QStringView name() const { return m_xml.name(); }
    // The value of an attribute without namespace (or, for `namespaced`, the
    // first attribute of that local name with one); no value when absent.
    std::optional<QString> attribute(QStringView localName, bool namespaced = false) const;
    // The text of the current element (child elements skipped); moves past its
    // end. A text of more than `maxUnits` UTF-16 units is refused as longer
    // than a cell holds, before more of it is gathered.
    QString text(qsizetype maxUnits);
    // Moves past the end of the current element.
    void skip();
    [[noreturn]] void fail(const QString &why) const;
    // Refuses the text just read as longer than a cell holds; `units` is its
    // length when known.
    [[noreturn]] void failLongText(std::optional<std::int64_t> units = std::nullopt) const;

private:
    friend class Package;
    XmlPart(QIODevice *device, QString part, int maxDepth);
    // Reads one token of any kind, keeping count of the open elements.
    QXmlStreamReader::TokenType step();
    void check();

    QXmlStreamReader m_xml;
    QString m_part;
    int m_maxDepth;
    int m_depth = 0;
    // Throws where the device stopped the parser; told whether the parser
    // ended before the end of the part.
    std::function<void(bool endedEarly)> m_checkDevice;
};

class Package
{
public:
    Package(const QByteArray &bytes, ReadLimits limits);
    ~Package();
    Package(const Package &) = delete;
    Package &operator=(const Package &) = delete;

    bool has(const QString &part) const;
    // Refuses `parts` (those that exist; one named twice counts twice) where
    // the sizes the archive declares for them, after what was inflated
    // before, pass the bound: before any of them is unpacked.
    void requireDeclaredWithinBound(const QStringList &parts);
    // Parses `part` (which must exist) with `read`.
    void read(const QString &part, const std::function<void(XmlPart &)> &read);

    // The part a relationship target names, seen from `source` (absolute when
    // it begins with "/"); "." and ".." are resolved.
    static QString resolve(const QString &source, const QString &target);
    // The relationships part of `part`: xl/workbook.xml -> xl/_rels/workbook.xml.rels
    static QString relationshipsOf(const QString &part);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace xlsxfile
