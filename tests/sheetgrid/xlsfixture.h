#pragma once
// Helpers of the .xls tests: the fixture folder, and the independent Python
// checkers in it (python3-xlrd reads, python3-xlwt writes).

#include "sheetgrid/tablefile.h"

#include "filefixture.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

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

} // namespace xlstest
