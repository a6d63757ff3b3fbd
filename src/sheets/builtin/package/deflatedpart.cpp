#include "sheets/builtin/package/deflatedpart.h"

#include <zlib.h>

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace padwell::builtin
{

namespace
{

// A large part is cut into blocks deflated side by side, each primed with the last
// 32 KiB before it so matches reach back across the cut as in one stream; all but
// the last end on a byte boundary (sync flush), so the pieces join into one valid
// raw deflate stream. The size stays within a fraction of a percent of one stream.
constexpr qsizetype kBlockSize = 512 * 1024;
constexpr qsizetype kDictionarySize = 32 * 1024;
// Blocks handed out and not yet joined: bounds the memory the pipeline holds.
constexpr size_t kMaxInFlight = 4;

struct Block {
    QByteArray input;
    QByteArray dictionary; // the bytes just before `input`
    bool last = false;
    QByteArray output;
    quint32 crc = 0; // of `input`
    qsizetype length = 0;
    std::exception_ptr error;
    bool done = false;
};

void deflateBlock(Block& block)
{
    block.length = block.input.size();
    block.crc =
        quint32(crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(block.input.constData()),
                      uInt(block.input.size())));
    z_stream z{};
    // Negative window bits: raw deflate, as zip entries hold it (no zlib header).
    if (deflateInit2(&z, DeflatedPart::kLevel, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) !=
        Z_OK)
        throw DeflatedPart::Failure("deflate cannot start");
    if (!block.dictionary.isEmpty())
        deflateSetDictionary(&z, reinterpret_cast<const Bytef*>(block.dictionary.constData()),
                             uInt(block.dictionary.size()));
    z.next_in = reinterpret_cast<Bytef*>(block.input.data());
    z.avail_in = uInt(block.input.size());
    // The bound covers a finished stream; a sync flush adds at most a few bytes more.
    block.output.resize(qsizetype(deflateBound(&z, uLong(block.input.size()))) + 64);
    qsizetype used = 0;
    const int flush = block.last ? Z_FINISH : Z_SYNC_FLUSH;
    for (;;) {
        z.next_out = reinterpret_cast<Bytef*>(block.output.data() + used);
        z.avail_out = uInt(block.output.size() - used);
        const int result = deflate(&z, flush);
        used = block.output.size() - qsizetype(z.avail_out);
        if (result == Z_STREAM_ERROR) {
            deflateEnd(&z);
            throw DeflatedPart::Failure("deflate failed");
        }
        if (block.last ? result == Z_STREAM_END : (z.avail_in == 0 && z.avail_out != 0))
            break;
        block.output.resize(block.output.size() + 64 * 1024);
    }
    deflateEnd(&z);
    block.output.resize(used);
    block.input = QByteArray();
    block.dictionary = QByteArray();
}

} // namespace

struct DeflatedPart::Stream {
    QByteArray pending;  // bytes added since the last block was cut
    QByteArray lastTail; // the last kDictionarySize bytes of the blocks cut so far

    std::mutex lock;
    std::condition_variable work;             // a block waits, or the workers are to stop
    std::condition_variable finished;         // a block is done
    std::deque<std::unique_ptr<Block>> queue; // in stream order, not yet joined
    size_t firstWaiting = 0;                  // queue[firstWaiting..] wait for a worker
    bool stop = false;
    std::vector<std::thread> workers;

    ~Stream() { stopWorkers(); }

    void stopWorkers()
    {
        {
            const std::lock_guard guard(lock);
            stop = true;
        }
        work.notify_all();
        for (std::thread& worker : workers)
            worker.join();
        workers.clear();
    }

    void runWorker()
    {
        std::unique_lock guard(lock);
        for (;;) {
            work.wait(guard, [this] { return stop || firstWaiting < queue.size(); });
            if (firstWaiting >= queue.size())
                return;
            Block& block = *queue[firstWaiting++];
            guard.unlock();
            try {
                deflateBlock(block);
            } catch (...) {
                block.error = std::current_exception();
            }
            guard.lock();
            block.done = true;
            finished.notify_all();
        }
    }
};

DeflatedPart::DeflatedPart() : m_stream(std::make_unique<Stream>())
{
    m_crc = quint32(crc32(0, nullptr, 0));
}

DeflatedPart::DeflatedPart(QByteArrayView whole) : DeflatedPart()
{
    add(whole);
    finish();
}

DeflatedPart::~DeflatedPart() = default;

DeflatedPart::DeflatedPart(DeflatedPart&&) noexcept = default;
DeflatedPart& DeflatedPart::operator=(DeflatedPart&&) noexcept = default;

void DeflatedPart::add(QByteArrayView bytes)
{
    m_size += bytes.size();
    Stream& s = *m_stream;
    while (!bytes.isEmpty()) {
        const qsizetype take = std::min(bytes.size(), kBlockSize - s.pending.size());
        if (s.pending.isEmpty())
            s.pending.reserve(kBlockSize);
        s.pending.append(bytes.first(take));
        bytes = bytes.sliced(take);
        if (s.pending.size() == kBlockSize)
            submit(false);
    }
}

void DeflatedPart::finish()
{
    Stream& s = *m_stream;
    if (s.queue.empty() && s.workers.empty()) {
        // A part of one block is deflated here: no thread for a small part.
        Block block;
        block.input = std::move(s.pending);
        block.last = true;
        deflateBlock(block);
        m_compressedSize = block.output.size();
        m_chunks.push_back(std::move(block.output));
        m_crc = block.crc;
    } else {
        submit(true);
        std::unique_lock guard(s.lock);
        while (!s.queue.empty()) {
            s.finished.wait(guard, [&s] { return s.queue.front()->done; });
            join();
        }
        guard.unlock();
        s.stopWorkers();
    }
    m_stream = std::make_unique<Stream>();
}

QByteArray DeflatedPart::compressed() const
{
    QByteArray joined;
    joined.reserve(qsizetype(m_compressedSize));
    for (const QByteArray& chunk : m_chunks)
        joined += chunk;
    return joined;
}

void DeflatedPart::submit(bool last)
{
    Stream& s = *m_stream;
    auto block = std::make_unique<Block>();
    block->input = std::move(s.pending);
    block->dictionary = s.lastTail;
    block->last = last;
    s.pending = QByteArray();
    if (!last)
        s.lastTail = block->input.right(kDictionarySize);

    if (s.workers.empty()) {
        // Two workers: the caller keeps producing the part meanwhile.
        const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
        const unsigned count = std::min(2u, cores);
        for (unsigned i = 0; i < count; ++i)
            s.workers.emplace_back([&s] { s.runWorker(); });
    }
    std::unique_lock guard(s.lock);
    s.queue.push_back(std::move(block));
    s.work.notify_one();
    join();
    while (s.queue.size() >= kMaxInFlight) {
        s.finished.wait(guard, [&s] { return s.queue.front()->done; });
        join();
    }
}

void DeflatedPart::join()
{
    Stream& s = *m_stream;
    while (!s.queue.empty() && s.queue.front()->done) {
        const std::unique_ptr<Block> block = std::move(s.queue.front());
        s.queue.pop_front();
        --s.firstWaiting;
        if (block->error)
            std::rethrow_exception(block->error);
        // The output buffer was sized for the worst case and lives in the worker's
        // heap arena: the piece kept is an exact copy made here.
        m_compressedSize += block->output.size();
        m_chunks.emplace_back(block->output.constData(), block->output.size());
        m_crc = quint32(crc32_combine(m_crc, block->crc, z_off_t(block->length)));
    }
}

} // namespace padwell::builtin
