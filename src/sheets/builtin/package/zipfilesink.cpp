#include "sheets/builtin/package/zipfilesink.h"

#include "sheets/builtin/package/replacingfile.h"

#include <cerrno>

#include <unistd.h>

namespace padwell::builtin
{

ZipFileSink::ZipFileSink(ReplacingFile& file) : m_file(file)
{
    zip_error_init(&m_error);
}

ZipFileSink::~ZipFileSink()
{
    zip_error_fini(&m_error);
}

zip_source_t* ZipFileSink::source()
{
    return zip_source_function_create(callback, this, nullptr);
}

zip_int64_t ZipFileSink::callback(void* state, void* data, zip_uint64_t length,
                                  zip_source_cmd_t command)
{
    auto* sink = static_cast<ZipFileSink*>(state);
    switch (command) {
    case ZIP_SOURCE_STAT: {
        // An empty file: with ZIP_TRUNCATE libzip starts a new archive and never
        // reads what is there.
        auto* st = static_cast<zip_stat_t*>(data);
        zip_stat_init(st);
        st->valid = ZIP_STAT_SIZE;
        st->size = 0;
        return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_OPEN:
    case ZIP_SOURCE_CLOSE:
    case ZIP_SOURCE_BEGIN_WRITE:
    case ZIP_SOURCE_COMMIT_WRITE:
    case ZIP_SOURCE_REMOVE:
    case ZIP_SOURCE_FREE:
        return 0;
    case ZIP_SOURCE_READ:
        return 0;
    case ZIP_SOURCE_SEEK:
    case ZIP_SOURCE_TELL:
        return 0;
    case ZIP_SOURCE_ROLLBACK_WRITE:
        return 0;
    case ZIP_SOURCE_WRITE:
        if (!sink->m_file.write(data, size_t(length))) {
            if (!sink->m_writeError)
                sink->m_writeError = errno;
            zip_error_set(&sink->m_error, ZIP_ER_WRITE, errno);
            return -1;
        }
        sink->m_position += zip_int64_t(length);
        sink->m_length = std::max(sink->m_length, sink->m_position);
        return zip_int64_t(length);
    case ZIP_SOURCE_SEEK_WRITE: {
        const zip_int64_t to = zip_source_seek_compute_offset(zip_uint64_t(sink->m_position),
                                                              zip_uint64_t(sink->m_length), data,
                                                              length, &sink->m_error);
        if (to < 0)
            return -1;
        if (::lseek(sink->m_file.descriptor(), off_t(to), SEEK_SET) < 0) {
            zip_error_set(&sink->m_error, ZIP_ER_SEEK, errno);
            return -1;
        }
        sink->m_position = to;
        return 0;
    }
    case ZIP_SOURCE_TELL_WRITE:
        return sink->m_position;
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&sink->m_error, data, length);
    case ZIP_SOURCE_SUPPORTS:
        return ZIP_SOURCE_SUPPORTS_WRITABLE;
    default:
        zip_error_set(&sink->m_error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
}

} // namespace padwell::builtin
