#include "sheetgrid/xlsxwrite.h"

#include "sheetgrid/savefiles.h"
#include "sheetgrid/tablefileio.h"
#include "sheetgrid/tablelimits.h"
#include "sheetgrid/tabletext.h"
#include "sheetgrid/utf16text.h"
#include "sheetgrid/writelimits.h"
#include "sheetgrid/xlsxbound.h"
#include "sheetgrid/xlsxescapes.h"
#include "sheetgrid/xlsxreader.h"

#include "fitcore/numtext.h"

#include <xlsxwriter.h>

#include <QFile>

#include <algorithm>
#include <cstdio>
#include <cerrno>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <sys/stat.h>

namespace xlsxfile {

namespace {

using tablefile::FileError;

// A workbook given up on is freed without being written.
struct WorkbookFree
{
    void operator()(lxw_workbook *workbook) const { lxw_workbook_free(workbook); }
};

// Fails the save of `shownPath` whose workbook the library could not close
// with `error`. Where it failed at a file operation (creating, writing or
// closing a file), errno still holds the system's reason, such as a full
// disk, which the failure names and keeps; the library's own text would only
// name its zip error.
[[noreturn]] void failClosing(lxw_error error, int systemError, const QString &shownPath)
{
    const bool byTheSystem = error == LXW_ERROR_CREATING_XLSX_FILE || error == LXW_ERROR_CREATING_TMPFILE
                             || error == LXW_ERROR_ZIP_FILE_OPERATION;
    if (byTheSystem && systemError != 0)
        tablefile::failAt(QStringLiteral("cannot write"), shownPath, systemError);
    tablefile::failAt(QStringLiteral("cannot write"), shownPath, QString::fromUtf8(lxw_strerror(error)));
}

// Fails the save of `shownPath` where the library could not make `what`
// (the workbook, its sheet): with the system's reason where one is set (the
// sheet's temporary file found no descriptor or no room), else saying what.
[[noreturn]] void failMaking(const std::string &what, int systemError, const QString &shownPath)
{
    if (systemError != 0)
        tablefile::failAt(QStringLiteral("cannot write"), shownPath, systemError);
    throw FileError("cannot " + what);
}

[[noreturn]] void failReadBack(const QString &why)
{
    throw FileError("the written workbook does not read back: " + why.toStdString());
}

// The workbook's one sheet as a load reads it from `bytes`.
tablefile::Rows readBack(const QByteArray &bytes)
{
    try {
        // Under a load's own caps: a workbook that reads back here is one
        // that every later load of it takes.
        Workbook book(bytes);
        if (book.sheetNames() == QStringList{QStringLiteral("Sheet1")})
            return book.readSheet(0);
    } catch (const FileError &error) {
        failReadBack(QString::fromUtf8(error.what()));
    }
    failReadBack(QStringLiteral("its one sheet \"Sheet1\" is missing"));
}

// The library writes the workbook's parts to temporary files of its own and
// does not check those writes: a full temporary folder or a file size limit
// has it zip truncated parts into a broken workbook, and closing it still
// succeeds. So the workbook at `path` is read back and must hold exactly
// `rows`, blanks (which are not written) reading back as no value. Returns
// the bytes read.
QByteArray requireReadsBack(const tablefile::Rows &rows, const QString &path)
{
    QByteArray bytes;
    try {
        bytes = tablefile::readWholeFile(path);
    } catch (const FileError &error) {
        failReadBack(QString::fromUtf8(error.what()));
    }
    const tablefile::Rows found = readBack(bytes);
    static const QStringList noRow;
    static const QString noText;
    const qsizetype rowCount = std::max(rows.size(), found.size());
    for (qsizetype r = 0; r < rowCount; ++r) {
        const QStringList &written = r < rows.size() ? rows[r] : noRow;
        const QStringList &read = r < found.size() ? found[r] : noRow;
        const qsizetype colCount = std::max(written.size(), read.size());
        for (qsizetype c = 0; c < colCount; ++c) {
            const QString &wanted = c < written.size() && !sheetgrid::isBlankText(written[c]) ? written[c] : noText;
            const QString &got = c < read.size() ? read[c] : noText;
            if (got == wanted)
                continue;
            failReadBack(QStringLiteral("cell ") + tablefile::cellLabel(int(r), int(c))
                         + (got.isEmpty() ? QStringLiteral(" is missing") : QStringLiteral(" holds another text")));
        }
    }
    return bytes;
}

// The workbook at `path` must read back as `rows`. Where it does not, the
// library's temporary files in `scratch` were most likely cut short, which it
// neither notices nor reports, and they are gone by now. The sheet's part, of
// `sheetBytes` (sheetXmlBytes()), is the largest of them, and at the most
// the library holds it twice, as it copies the cells into it: a file size
// limit below the one names "File too large", a free space below the other
// (and what else the library writes at once) names the lack of room; where
// neither, the failure says that the workbook could not be completed. Either
// names `shownPath`. Returns the bytes read back.
QByteArray requireComplete(const tablefile::Rows &rows, const QString &path, const QString &scratch,
                           std::int64_t sheetBytes, const QString &shownPath)
{
    // The workbook's other parts, and the workbook packed so far beside them.
    constexpr std::int64_t kBesideTheSheet = 64 * 1024;
    try {
        return requireReadsBack(rows, path);
    } catch (const FileError &error) {
        if (const std::optional<int> limit =
                tablefile::limitBelow(scratch, sheetBytes, 2 * sheetBytes + kBesideTheSheet))
            tablefile::failAt(QStringLiteral("cannot write"), shownPath, *limit);
        tablefile::failAt(QStringLiteral("cannot write"), shownPath,
                          QStringLiteral("the workbook could not be completed: ") + QString::fromUtf8(error.what()));
    }
}

// The most characters (Unicode code points) the library takes for one text.
constexpr qsizetype kLibraryMaxChars = 32'767;

// Unicode characters in `text`: a surrogate pair counts once.
qsizetype codePoints(QStringView text)
{
    return text.size() - std::count_if(text.begin(), text.end(), [](QChar c) { return c.isLowSurrogate(); });
}

// The text of cell (`r`, `c`) as the library is handed it, refused where the
// workbook cannot hold it. A cell's limit is on its text: 32,767 UTF-16
// units. The library checks its own limit, 32,767 characters, on what it is
// handed, so the _xHHHH_ forms added here count for it (the controls it
// escapes itself do not): a text within 6 characters of the limit for each
// of them is refused.
QByteArray cellText(const QString &text, qsizetype r, qsizetype c)
{
    const auto label = [r, c] { return tablefile::cellLabel(int(r), int(c)).toStdString(); };
    if (r > LXW_ROW_MAX - 1 || c > LXW_COL_MAX - 1)
        throw FileError("cell " + label() + " lies beyond the last row or column of a sheet");
    tablefile::requireWellFormed(text, r, c);
    if (!sheetgrid::fitsCellText(text.size()))
        throw FileError("cell " + label() + ": its text has " + fitcore::numberText(std::int64_t(text.size()))
                        + " characters (UTF-16 units); an .xlsx cell holds at most "
                        + fitcore::numberText(sheetgrid::kMaxCellTextUnits));
    const QString handed = libraryText(text);
    if (const qsizetype length = codePoints(handed); length > kLibraryMaxChars)
        throw FileError("cell " + label() + ": stored with its escapes (7 characters for each literal _xH_ to "
                        "_xHHHH_, U+0000, U+FFFE and U+FFFF) its text takes "
                        + fitcore::numberText(std::int64_t(length)) + " characters; the workbook writer stores at most "
                        + fitcore::numberText(std::int64_t(kLibraryMaxChars)));
    return handed.toUtf8();
}

// The bytes of the sheet's part around its rows: the XML declaration, the
// worksheet's element with its dimension, view and format, the page margins.
// Some 500; rounded up.
constexpr std::int64_t kSheetFrameBytes = 1024;

// The library's temporary file of a sheet's cells (constant memory mode),
// closed when the object goes where the library left it open: it closes that
// file only as it assembles the sheet, which a failure before (a full
// temporary folder), a workbook given up on, or a sheet without cells never
// reaches. The file, already unlinked, would otherwise hold its descriptor
// and its space for the life of the process.
class SheetDataFile
{
public:
    explicit SheetDataFile(lxw_worksheet *sheet) : m_file(sheet->optimize_tmpfile)
    {
        if (m_file == nullptr || ::fstat(::fileno(m_file), &m_info) != 0)
            m_file = nullptr;
        else
            m_descriptor = ::fileno(m_file);
    }
    ~SheetDataFile()
    {
        // Every other file of the library is closed by the time it returns,
        // so the descriptor still open on this unlinked file is this one:
        // the file's inode lives only while it is open.
        struct stat now {};
        if (m_file != nullptr && ::fstat(m_descriptor, &now) == 0 && tablefile::sameFile(now, m_info)
            && now.st_nlink == 0)
            std::fclose(m_file);
    }
    SheetDataFile(const SheetDataFile &) = delete;
    SheetDataFile &operator=(const SheetDataFile &) = delete;

private:
    FILE *m_file;
    int m_descriptor = -1;
    struct stat m_info {};
};

} // namespace

std::int64_t sheetXmlBytes(const tablefile::Rows &rows)
{
    return kSheetFrameBytes + writtenCellBytes(rows);
}

QByteArray writeXlsx(const tablefile::Rows &rows, const QString &path, const QString &shownPath)
{
    const QString &named = shownPath.isEmpty() ? path : shownPath;
    const std::int64_t sheetBytes = kSheetFrameBytes + requireLoadsAgain(rows);
    // Rows go out as they are written (all in ascending order here) instead of
    // being held whole in memory: a third of the time and memory for large
    // tables. The texts are then inline strings.
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    // The library's own temporary files (made 0600 and unlinked at once) go to
    // a folder only this user may enter, which goes with all it holds.
    const tablefile::PrivateFolder scratch(named);
    QByteArray scratchPath = QFile::encodeName(scratch.path());
    options.tmpdir = scratchPath.data();
    // Made once the sheet is, and gone after the workbook: it looks at what
    // the library left.
    std::optional<SheetDataFile> sheetData;
    errno = 0;
    std::unique_ptr<lxw_workbook, WorkbookFree> workbook(
        workbook_new_opt(QFile::encodeName(path).constData(), &options));
    if (!workbook)
        failMaking("create the workbook", errno, named);
    errno = 0;
    lxw_worksheet *sheet = workbook_add_worksheet(workbook.get(), "Sheet1");
    if (sheet == nullptr)
        failMaking("add the sheet \"Sheet1\"", errno, named);
    sheetData.emplace(sheet);

    for (qsizetype r = 0; r < rows.size(); ++r) {
        const QStringList &row = rows[r];
        for (qsizetype c = 0; c < row.size(); ++c) {
            if (sheetgrid::isBlankText(row[c]))
                continue;
            const QByteArray utf8 = cellText(row[c], r, c);
            const lxw_error error =
                worksheet_write_string(sheet, lxw_row_t(r), lxw_col_t(c), utf8.constData(), nullptr);
            if (error != LXW_NO_ERROR)
                throw FileError("cell " + tablefile::cellLabel(int(r), int(c)).toStdString() + ": "
                                + lxw_strerror(error));
        }
    }

    errno = 0;
    const lxw_error error = workbook_close(workbook.release());
    const int systemError = errno;
    if (error != LXW_NO_ERROR)
        failClosing(error, systemError, named);
    return requireComplete(rows, path, scratch.path(), sheetBytes, named);
}

} // namespace xlsxfile
