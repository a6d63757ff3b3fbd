#pragma once

#include <QtGlobal>

#include <condition_variable>
#include <mutex>

namespace padwell::cli
{

// Keeps the sum of the memory limits of the workbooks changed at one time within a
// budget, normally the memory the machine has free when the run starts. A workbook
// whose limit does not fit beside those running waits for them; one alone always
// runs, and the engine's own limits apply to it.
class MemoryBudget
{
public:
    // 0 means no budget: nothing ever waits.
    explicit MemoryBudget(qint64 bytes) : m_budget(bytes) {}

    // The memory the machine has free (MemAvailable), or 0 when it cannot tell.
    static qint64 machineFree();

    qint64 budget() const { return m_budget; }
    // Whether `bytes` fit now, beside the workbooks running.
    bool fits(qint64 bytes) const;
    // Waits until `bytes` fit, then takes them; returns whether it had to wait.
    bool acquire(qint64 bytes);
    void release(qint64 bytes);

private:
    bool fitsLocked(qint64 bytes) const;

    const qint64 m_budget;
    mutable std::mutex m_lock;
    std::condition_variable m_freed;
    qint64 m_used = 0;
    int m_running = 0;
};

} // namespace padwell::cli
