#pragma once

#include <zip.h>

namespace padwell::builtin
{

class ReplacingFile;

// A libzip source that writes a new archive into a ReplacingFile, so the archive
// goes straight into the file that replaces the target, with no temporary file of
// libzip's own. Opened with ZIP_CREATE | ZIP_TRUNCATE it starts empty.
class ZipFileSink
{
public:
    explicit ZipFileSink(ReplacingFile& file);
    ~ZipFileSink();
    ZipFileSink(const ZipFileSink&) = delete;
    ZipFileSink& operator=(const ZipFileSink&) = delete;

    // The source to open with zip_open_from_source; the archive takes it over, and
    // this object must outlive that archive.
    zip_source_t* source();
    // The errno of the first write the file system refused, or 0.
    int writeError() const { return m_writeError; }

private:
    static zip_int64_t callback(void* state, void* data, zip_uint64_t length,
                                zip_source_cmd_t command);

    ReplacingFile& m_file;
    zip_error_t m_error;
    int m_writeError = 0;
    zip_int64_t m_length = 0;   // bytes in the file
    zip_int64_t m_position = 0; // where the next write goes
};

} // namespace padwell::builtin
