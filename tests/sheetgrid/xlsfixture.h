#pragma once
// Helpers of the .xls tests: the fixture folder, and the independent Python
// checkers (python3-xlrd reads, python3-xlwt writes) run as processes.

#include "sheetgrid/tablefile.h"

#include <QByteArray>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

namespace xlstest {

inline QString fixturePath(const QString &name)
{
    return QStringLiteral(KURVIX_SOURCE_DIR "/tests/sheetgrid/xls/") + name;
}

inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return file.readAll();
}

inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
}

struct PythonRun
{
    bool ok = false;
    QByteArray out;
    QString err;
};

// The Debian interpreter, where python3-xlrd and python3-xlwt are installed.
inline PythonRun runPython(const QString &script, const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral(KURVIX_PYTHON3), QStringList{fixturePath(script)} + arguments);
    PythonRun run;
    if (!process.waitForStarted(30000) || !process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        run.err = QStringLiteral("python3 did not start or did not finish");
        return run;
    }
    run.out = process.readAllStandardOutput();
    run.err = QString::fromUtf8(process.readAllStandardError());
    run.ok = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    return run;
}

// What python3-xlrd reads from `bytes`: {"sheets": [{"name", "rows", "cols", "cells": [[r, c, type, value]]}]}.
inline QJsonObject xlrdRead(const QByteArray &bytes, QString *error)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.xls"));
    if (!writeFile(path, bytes)) {
        *error = QStringLiteral("cannot write ") + path;
        return {};
    }
    const PythonRun run = runPython(QStringLiteral("xlrd_dump.py"), {path});
    if (!run.ok) {
        *error = QStringLiteral("xlrd failed: ") + run.err;
        return {};
    }
    return QJsonDocument::fromJson(run.out).object();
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
