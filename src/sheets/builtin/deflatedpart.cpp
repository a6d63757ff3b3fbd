#include "deflatedpart.h"

#include <zlib.h>

#include <stdexcept>

namespace padwell::builtin {

struct DeflatedPart::Stream {
    z_stream z{};
};

DeflatedPart::DeflatedPart() : m_stream(std::make_unique<Stream>())
{
    // Negative window bits: raw deflate, as zip entries hold it (no zlib header).
    if (deflateInit2(&m_stream->z, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflate cannot start");
    m_crc = quint32(crc32(0, nullptr, 0));
}

DeflatedPart::DeflatedPart(QByteArrayView whole) : DeflatedPart()
{
    add(whole);
    finish();
}

DeflatedPart::~DeflatedPart()
{
    if (m_stream)
        deflateEnd(&m_stream->z);
}

DeflatedPart::DeflatedPart(DeflatedPart&&) noexcept = default;
DeflatedPart& DeflatedPart::operator=(DeflatedPart&&) noexcept = default;

void DeflatedPart::add(QByteArrayView bytes)
{
    // zlib counts in 32-bit units.
    constexpr qsizetype kStep = 1 << 30;
    while (!bytes.isEmpty()) {
        const QByteArrayView step = bytes.first(std::min(bytes.size(), kStep));
        m_crc = quint32(crc32(m_crc, reinterpret_cast<const Bytef*>(step.data()), uInt(step.size())));
        m_size += step.size();
        m_stream->z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(step.data()));
        m_stream->z.avail_in = uInt(step.size());
        pump(Z_NO_FLUSH);
        bytes = bytes.sliced(step.size());
    }
}

void DeflatedPart::finish()
{
    m_stream->z.next_in = nullptr;
    m_stream->z.avail_in = 0;
    pump(Z_FINISH);
    m_compressed.squeeze();
}

void DeflatedPart::pump(int flush)
{
    z_stream& z = m_stream->z;
    for (;;) {
        const qsizetype used = m_compressed.size();
        const qsizetype room = std::max<qsizetype>(64 * 1024, qsizetype(z.avail_in / 4));
        m_compressed.resize(used + room);
        z.next_out = reinterpret_cast<Bytef*>(m_compressed.data() + used);
        z.avail_out = uInt(room);
        const int result = deflate(&z, flush);
        m_compressed.resize(used + room - qsizetype(z.avail_out));
        if (result == Z_STREAM_ERROR)
            throw std::runtime_error("deflate failed");
        if (flush == Z_FINISH ? result == Z_STREAM_END : (z.avail_in == 0 && z.avail_out != 0))
            return;
    }
}

} // namespace padwell::builtin
