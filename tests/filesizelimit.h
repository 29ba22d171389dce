#pragma once
// A file size limit (RLIMIT_FSIZE) for the life of the object, in this
// process: a write past it fails with "File too large" instead of ending the
// process, as in the program, which ignores SIGXFSZ from its start-up.

#include "sheetgrid/writelimits.h"

#include <sys/resource.h>

namespace testlimits {

class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        tablefile::ignoreWriteFailureSignals();
        ::getrlimit(RLIMIT_FSIZE, &m_before);
        const rlimit limit{bytes, m_before.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() { ::setrlimit(RLIMIT_FSIZE, &m_before); }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    rlimit m_before{};
};

} // namespace testlimits
