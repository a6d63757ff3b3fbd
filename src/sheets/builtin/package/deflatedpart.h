#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <memory>
#include <stdexcept>
#include <vector>

namespace padwell::builtin
{

// A package part compressed as it is produced (raw deflate, level 5), with the
// size and CRC-32 a zip entry records. A changed 50 MB sheet then costs its
// compressed bytes in memory, not its text. A part larger than one block is
// deflated on two threads while the caller goes on producing it.
class DeflatedPart
{
public:
    // Level 5 makes workbook XML about 1 % larger than level 6 in about 60 % of the
    // time (a million changed cells; the real-world workbooks we test with gain 0.9 %).
    static constexpr int kLevel = 5;

    DeflatedPart();
    explicit DeflatedPart(QByteArrayView whole); // add() and finish() in one
    ~DeflatedPart();
    DeflatedPart(DeflatedPart&&) noexcept;
    DeflatedPart& operator=(DeflatedPart&&) noexcept;

    // What add() and finish() throw when zlib fails, which it does only when memory
    // runs out (or on a fault of ours).
    struct Failure : std::runtime_error {
        using std::runtime_error::runtime_error;
    };

    void add(QByteArrayView bytes);
    void finish();

    // The raw deflate stream, in pieces that follow one another (kept apart so a
    // large part is never copied into one buffer).
    const std::vector<QByteArray>& chunks() const { return m_chunks; }
    qint64 compressedSize() const { return m_compressedSize; }
    QByteArray compressed() const; // the pieces joined
    quint32 crc() const { return m_crc; }
    qint64 size() const { return m_size; }

private:
    void submit(bool last);
    void join(); // with the stream's lock held: appends the blocks done, in order

    struct Stream;
    std::unique_ptr<Stream> m_stream;
    std::vector<QByteArray> m_chunks;
    qint64 m_compressedSize = 0;
    quint32 m_crc = 0;
    qint64 m_size = 0;
};

} // namespace padwell::builtin
