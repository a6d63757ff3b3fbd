/*
 * Checks DeflatedPart, which takes bytes through add or its constructor, is closed with finish,
 * and then reports the uncompressed size, a CRC-32 and raw deflate bytes. The round trip feeds
 * sheet-like text in pieces of assorted sizes, then checks size and zlib's crc32 against the input
 * and inflates the output as exactly one complete raw stream. The second test compares the
 * compressed size of a large part with zlib deflating the same text in a single call at the same
 * level.
 */
#include "sheets/builtin/package/deflatedpart.h"

#include <QRandomGenerator>
#include <QTest>

#include <zlib.h>

using padwell::builtin::DeflatedPart;

namespace
{

// Negative window bits mean raw deflate with no zlib or gzip header. Returns a marker text unless
// the stream ends and every input byte is consumed, so a cut-off stream or trailing bytes fail the
// comparison; a failed init returns empty.
QByteArray inflateRaw(const QByteArray& compressed, qsizetype expected)
{
    z_stream z{};
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
        return {};
    // One byte more than expected, so too much output shows up as a longer result instead of being
    // cut silently; for expected 0 the buffer is 1 byte.
    QByteArray out(expected + 1, Qt::Uninitialized);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.constData()));
    z.avail_in = uInt(compressed.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    const int result = inflate(&z, Z_FINISH);
    out.resize(out.size() - qsizetype(z.avail_out));
    const bool consumedAll = z.avail_in == 0;
    inflateEnd(&z);
    return result == Z_STREAM_END && consumedAll ? out : QByteArray("not one complete stream");
}

// Sheet-like text: repetitive markup with varying numbers, so matches reach across
// block boundaries.
QByteArray sheetLike(qsizetype size)
{
    QByteArray text;
    // The fixed seed makes the text identical on every run.
    QRandomGenerator random(7);
    for (int row = 1; text.size() < size; ++row)
        text += "<row r=\"" + QByteArray::number(row) + "\"><c r=\"A" + QByteArray::number(row) +
                "\"><v>" + QByteArray::number(random.bounded(10000000)) + "</v></c></row>";
    // May cut a row mid-tag; only the bytes matter here.
    text.truncate(size);
    return text;
}

} // namespace

class TestBuiltinDeflate : public QObject
{
    Q_OBJECT
private slots:
    void roundTrip_data();
    void roundTrip();
    void largePartCompressesAsOneStream();
};

void TestBuiltinDeflate::roundTrip_data()
{
    QTest::addColumn<qsizetype>("size");
    QTest::addColumn<qsizetype>("piece");
    // With size 0 the loop never calls add, so only finish runs; size must be 0 and the CRC must
    // equal crc32 of no bytes.
    QTest::newRow("empty") << qsizetype(0) << qsizetype(1);
    QTest::newRow("small, whole") << qsizetype(1000) << qsizetype(1000);
    QTest::newRow("exactly one block") << qsizetype(512 * 1024) << qsizetype(512 * 1024);
    QTest::newRow("one block and a byte") << qsizetype(512 * 1024 + 1) << qsizetype(70000);
    QTest::newRow("many blocks, odd pieces")
        << qsizetype(5 * 1024 * 1024 + 333) << qsizetype(99991);
    QTest::newRow("many blocks, one piece")
        << qsizetype(3 * 1024 * 1024) << qsizetype(3 * 1024 * 1024);
}

void TestBuiltinDeflate::roundTrip()
{
    QFETCH(qsizetype, size);
    QFETCH(qsizetype, piece);
    const QByteArray text = sheetLike(size);
    DeflatedPart part;
    for (qsizetype at = 0; at < text.size(); at += piece)
        part.add(QByteArrayView(text).sliced(at, std::min(piece, text.size() - at)));
    part.finish();
    QCOMPARE(part.size(), size);
    QCOMPARE(part.crc(), quint32(crc32(0, reinterpret_cast<const Bytef*>(text.constData()),
                                       uInt(text.size()))));
    QCOMPARE(inflateRaw(part.compressed(), size), text);
}

void TestBuiltinDeflate::largePartCompressesAsOneStream()
{
    // Deflating in blocks must not cost the ratio: within 1 % of one stream.
    const QByteArray text = sheetLike(8 * 1024 * 1024);
    const DeflatedPart part(text);
    // compressBound leaves room for the worst case, so one deflate call with Z_FINISH can reach
    // the stream end.
    QByteArray single(qsizetype(compressBound(uLong(text.size()))), Qt::Uninitialized);
    z_stream z{};
    // Same level, raw headers, memory level 8 and default strategy, so only the splitting into
    // blocks differs.
    QCOMPARE(deflateInit2(&z, DeflatedPart::kLevel, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY),
             Z_OK);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.constData()));
    z.avail_in = uInt(text.size());
    z.next_out = reinterpret_cast<Bytef*>(single.data());
    z.avail_out = uInt(single.size());
    QCOMPARE(deflate(&z, Z_FINISH), Z_STREAM_END);
    const qsizetype singleSize = single.size() - qsizetype(z.avail_out);
    deflateEnd(&z);
    // Integer arithmetic: a single stream of 1,000,000 bytes allows up to 1,010,000.
    QVERIFY2(part.compressed().size() <= singleSize * 101 / 100,
             qPrintable(QStringLiteral("%1 bytes in blocks, %2 as one stream")
                            .arg(part.compressed().size())
                            .arg(singleSize)));
}

QTEST_GUILESS_MAIN(TestBuiltinDeflate)
#include "tst_builtindeflate.moc"
