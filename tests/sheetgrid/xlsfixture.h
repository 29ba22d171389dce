#pragma once
// Helpers of the .xls tests: the fixture folder, the independent Python
// checkers in it (python3-xlrd reads, python3-xlwt writes), and workbook
// streams made record by record.

#include "sheetgrid/tablefile.h"

#include "filefixture.h"

#include <QByteArray>
#include <QList>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <cstring>

namespace xlstest {

inline QString fixturePath(const QString &name)
{
    return QStringLiteral(KURVIX_SOURCE_DIR "/tests/sheetgrid/xls/") + name;
}

inline QByteArray fixture(const QString &name)
{
    return filetest::readFile(fixturePath(name));
}

// Runs one of the fixture folder's scripts; its standard output, or `error` set.
inline QByteArray runScript(const QString &script, const QStringList &args, QString *error)
{
    return filetest::runPython(QString::fromUtf8(fixture(script)), args, error);
}

// What python3-xlrd reads from `bytes` (xlrd_dump.py): {"sheets": [{"name",
// "cells": [[r, c, type, value]], "texts": [[value text]]}]}.
inline QJsonObject xlrdRead(const QByteArray &bytes, QString *error)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.xls"));
    if (!filetest::writeFile(path, bytes)) {
        *error = QStringLiteral("cannot write ") + path;
        return {};
    }
    const QByteArray out = runScript(QStringLiteral("xlrd_dump.py"), {path}, error);
    if (!error->isEmpty())
        error->prepend(QStringLiteral("xlrd failed: "));
    return QJsonDocument::fromJson(out).object();
}

// The description of the FileError that `read` throws, or "(no error)".
template <typename Read>
QString refusal(Read &&read)
{
    try {
        read();
    } catch (const tablefile::FileError &e) {
        return QString::fromUtf8(e.what());
    }
    return QStringLiteral("(no error)");
}

// Rows as one line per row, cells joined by '|', for readable comparisons.
inline QStringList rowLines(const tablefile::Rows &rows)
{
    QStringList lines;
    for (const QStringList &row : rows)
        lines << row.join(QLatin1Char('|'));
    return lines;
}

// BIFF8 workbook streams made record by record, to shape every byte.
namespace records {

inline QByteArray le16(int v)
{
    const char bytes[2] = {char(v & 0xFF), char((v >> 8) & 0xFF)};
    return QByteArray(bytes, 2);
}
inline QByteArray le32(quint32 v)
{
    return le16(int(v & 0xFFFF)) + le16(int(v >> 16));
}
inline QByteArray rec(int id, const QByteArray &body = {})
{
    return le16(id) + le16(int(body.size())) + body;
}
inline QByteArray bof(int type, int version = 0x0600)
{
    return rec(0x0809, le16(version) + le16(type) + le16(0x0DBB) + le16(0x07CC) + le32(0) + le32(6));
}
inline const QByteArray eof = rec(0x000A);
inline QByteArray at(int row, int col)
{
    return le16(row) + le16(col) + le16(15);
}
inline QByteArray number(int row, int col, double v)
{
    QByteArray b(8, '\0');
    std::memcpy(b.data(), &v, 8);
    return rec(0x0203, at(row, col) + b);
}
inline QByteArray label(int row, int col, const QByteArray &latin)
{
    return rec(0x0204, at(row, col) + le16(int(latin.size())) + '\0' + latin);
}
// A sheet entry's name (8-bit) and type; offset patched by workbook().
inline QByteArray boundSheet(const QByteArray &name, int type = 0)
{
    return rec(0x0085, le32(0) + char(0) + char(type) + char(name.size()) + '\0' + name);
}

// Globals (BOF, `extra`, one entry per sheet, EOF) followed by the sheets.
inline QByteArray workbook(const QList<QByteArray> &sheets, const QByteArray &extra = {}, int type = 0)
{
    QByteArray out = bof(0x0005) + extra;
    QList<qsizetype> offsets;
    for (int i = 0; i < sheets.size(); ++i) {
        offsets << out.size() + 4;
        out += boundSheet("S" + QByteArray(1, char('1' + i)), type);
    }
    out += eof;
    for (int i = 0; i < sheets.size(); ++i) {
        out.replace(offsets[i], 4, le32(quint32(out.size())));
        out += sheets[i];
    }
    return out;
}
inline QByteArray sheet(const QByteArray &cells)
{
    return bof(0x0010) + cells + eof;
}
inline QByteArray sst(const QByteArray &strings, int count)
{
    return rec(0x00FC, le32(quint32(count)) + le32(quint32(count)) + strings);
}
inline QByteArray labelSst(int row, int col, quint32 index)
{
    return rec(0x00FD, at(row, col) + le32(index));
}
// The characters of a wide string, two bytes each (UTF-16LE), as they are:
// also a surrogate without its partner.
inline QByteArray wide(const QString &text)
{
    QByteArray out;
    for (const QChar c : text)
        out += le16(c.unicode());
    return out;
}

} // namespace records

} // namespace xlstest
