// libgsf first: its glib headers must not meet Qt's keyword macros.
#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-input.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-output.h>
#include <gsf/gsf-utils.h>

#include "sheetgrid/xlscontainer.h"

#include "sheetgrid/xlsbiff.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace xls {

namespace {

// The deleter that lets unique_ptr hold libgsf's GObjects: it drops the one reference the owner
// holds, and it skips null.
struct GObjectUnref
{
    void operator()(gpointer object) const
    {
        if (object != nullptr)
            g_object_unref(object);
    }
};
template <typename T>
using GsfPtr = std::unique_ptr<T, GObjectUnref>;

// unique_ptr calls this only for a non-null error, so it needs no check of its own.
struct GErrorFree
{
    void operator()(GError *error) const { g_error_free(error); }
};

// The static's initializer runs on the first call only, so gsf_init runs once per process, and C++
// makes that first run thread-safe.
void initGsf()
{
    static const bool done = [] {
        gsf_init();
        return true;
    }();
    (void)done;
}

// What a file that is no compound file looks like, for a useful refusal.
[[noreturn]] void refuseForeign(const QByteArray &file)
{
    // Checked from the plainest case down: an empty file, then a zip package by its local-header
    // signature, then an older BIFF stream.
    if (file.isEmpty())
        fail("the file is empty");
    if (file.startsWith("PK\x03\x04"))
        fail("the file is a zip package (such as an .xlsx workbook), not an .xls workbook");
    // BOF records of BIFF2, 3 and 4 (0x0009, 0x0209, 0x0409) with a short body.
    if (file.size() >= 4 && file[0] == 0x09 && (file[1] == 0x00 || file[1] == 0x02 || file[1] == 0x04) &&
        file[3] == 0 && file[2] > 0 && file[2] <= 16)
        fail("the file is an Excel 2.x-4.0 workbook (BIFF2-4); only Excel 97-2003 (BIFF8) .xls files are read");
    // Anything else without the signature gets the general refusal.
    fail("the file is not an .xls workbook (no compound-file signature)");
}

// A damaged container makes libgsf log warnings while it reads; the
// FileError that follows says what matters, so they stay off the terminal.
class QuietGsfLog
{
public:
    // Adds one handler for each domain, the default null domain among them, that drops critical,
    // warning and message logs. The handlers are stored in kDomains order, so the destructor can
    // pair each handler with its domain by index.
    QuietGsfLog()
    {
        for (const char *domain : kDomains)
            m_handlers.push_back(g_log_set_handler(domain, kLevels, &drop, nullptr));
    }
    // Logging goes back to normal once the reader is done, whether it succeeded or a fail threw.
    ~QuietGsfLog()
    {
        for (std::size_t i = 0; i < m_handlers.size(); ++i)
            g_log_remove_handler(kDomains[i], m_handlers[i]);
    }
    QuietGsfLog(const QuietGsfLog &) = delete;
    QuietGsfLog &operator=(const QuietGsfLog &) = delete;

private:
    static constexpr const char *kDomains[] = {nullptr, "libgsf", "libgsf:msole"};
    static constexpr auto kLevels =
        static_cast<GLogLevelFlags>(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING | G_LOG_LEVEL_MESSAGE);
    static void drop(const gchar *, GLogLevelFlags, const gchar *, gpointer) {}
    std::vector<guint> m_handlers;
};

// Data shorter than the eight-byte signature are never taken for a compound file.
bool isCompoundFile(const QByteArray &file)
{
    static const char signature[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
    return file.size() >= 8 && std::memcmp(file.constData(), signature, 8) == 0;
}

} // namespace

// Returns the Workbook stream of an .xls file, read whole. Files that are not compound files are
// refused with a guess at what they are. Otherwise the container is opened over the bytes in
// memory and the stream is looked up by name.
QByteArray workbookStream(const QByteArray &file)
{
    if (!isCompoundFile(file))
        refuseForeign(file);
    initGsf();
    // Held for the whole function, so warnings from opening and reading are silenced, and it is
    // released on every fail too.
    const QuietGsfLog quiet;

    // FALSE: libgsf does not free these bytes; they stay owned by `file`, which outlives `input`.
    GsfPtr<GsfInput> input(
        gsf_input_memory_new(reinterpret_cast<const guint8 *>(file.constData()), file.size(), FALSE));
    GError *rawError = nullptr;
    GsfPtr<GsfInfile> ole(gsf_infile_msole_new(input.get(), &rawError));
    // Wrapped at once so the error is freed on every path, including the fail just below.
    std::unique_ptr<GError, GErrorFree> error(rawError);
    if (!ole) {
        std::string why = "the compound-file container is damaged";
        if (error && error->message != nullptr)
            why += std::string(": ") + error->message;
        fail(why);
    }

    // Stream names compare without regard to case in this container format.
    int workbook = -1;
    // A Book stream without a Workbook stream marks the older BIFF5 format, which gets its own
    // message rather than the general one.
    bool book = false;
    const int children = gsf_infile_num_children(ole.get());
    // The loop stops at the first stream named Workbook.
    for (int i = 0; i < children && workbook < 0; ++i) {
        const char *name = gsf_infile_name_by_index(ole.get(), i);
        if (name == nullptr)
            continue;
        if (g_ascii_strcasecmp(name, "Workbook") == 0)
            workbook = i;
        else if (g_ascii_strcasecmp(name, "Book") == 0)
            book = true;
    }
    if (workbook < 0) {
        if (book)
            fail("the file is an Excel 5.0/95 workbook (BIFF5); only Excel 97-2003 (BIFF8) .xls files are read");
        fail("the compound file holds no workbook stream (not an Excel workbook)");
    }

    GsfPtr<GsfInput> stream(gsf_infile_child_by_index(ole.get(), workbook));
    if (!stream)
        fail("the workbook stream cannot be opened (damaged container)");
    // A negative size is libgsf's sign that the size could not be told.
    const gsf_off_t size = gsf_input_size(stream.get());
    // Each sector is stored once, so a stream longer than the file is a damaged chain.
    if (size < 0 || size > file.size())
        fail("the workbook stream is longer than the file (damaged container)");

    QByteArray bytes(static_cast<qsizetype>(size), Qt::Uninitialized);
    // Read in 64 KiB steps; gsf_input_read returns null when it cannot deliver the bytes asked
    // for, and that ends the read with a FileError.
    constexpr gsf_off_t chunk = 1 << 16;
    for (gsf_off_t done = 0; done < size;) {
        const gsf_off_t n = std::min(chunk, size - done);
        if (gsf_input_read(stream.get(), static_cast<size_t>(n), reinterpret_cast<guint8 *>(bytes.data() + done)) ==
            nullptr)
            fail("the workbook stream cannot be read (damaged container)");
        done += n;
    }
    return bytes;
}

// Wraps a BIFF workbook stream as the only stream, named Workbook, of a new compound file built in
// memory, and returns the file's bytes.
QByteArray compoundFile(const QByteArray &stream)
{
    initGsf();
    GsfPtr<GsfOutput> memory(gsf_output_memory_new());
    GsfPtr<GsfOutfile> ole(gsf_outfile_msole_new(memory.get()));
    if (!ole)
        fail("the compound-file container cannot be created");
    GsfPtr<GsfOutput> child(gsf_outfile_new_child(ole.get(), "Workbook", FALSE));
    if (!child)
        fail("the workbook stream cannot be created");
    const bool written = gsf_output_write(child.get(), static_cast<size_t>(stream.size()),
                                          reinterpret_cast<const guint8 *>(stream.constData()));
    // Both closes run even after a failed write, because all three results are checked together
    // after them; the child is closed before the container.
    const bool childClosed = gsf_output_close(child.get());
    // Closing the container also closes the memory it was written into.
    const bool oleClosed = gsf_output_close(GSF_OUTPUT(ole.get()));
    if (!written || !childClosed || !oleClosed)
        fail("the compound-file container cannot be written");

    const gsf_off_t size = gsf_output_size(memory.get());
    // These bytes belong to `memory`; the QByteArray copies them before `memory` is released on
    // return.
    const guint8 *bytes = gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(memory.get()));
    if (bytes == nullptr || size <= 0)
        fail("the compound-file container is empty");
    return QByteArray(reinterpret_cast<const char *>(bytes), static_cast<qsizetype>(size));
}

} // namespace xls
