#include "cli/memorybudget.h"

#include <QFile>

namespace padwell::cli
{

qint64 MemoryBudget::machineFree()
{
    // "MemAvailable:   12345678 kB": what can be taken without swapping.
    // A /proc file has no size, so it is read whole rather than up to its "end".
    QFile meminfo(QStringLiteral("/proc/meminfo"));
    if (!meminfo.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : meminfo.readAll().split('\n')) {
        if (line.startsWith("MemAvailable:")) {
            const QList<QByteArray> fields = line.simplified().split(' ');
            return fields.size() >= 2 ? fields.at(1).toLongLong() * 1024 : 0;
        }
    }
    return 0;
}

bool MemoryBudget::fitsLocked(qint64 bytes) const
{
    return m_budget <= 0 || m_running == 0 || m_used + bytes <= m_budget;
}

bool MemoryBudget::fits(qint64 bytes) const
{
    const std::lock_guard lock(m_lock);
    return fitsLocked(bytes);
}

bool MemoryBudget::acquire(qint64 bytes)
{
    std::unique_lock lock(m_lock);
    const bool waited = !fitsLocked(bytes);
    m_freed.wait(lock, [&] { return fitsLocked(bytes); });
    m_used += bytes;
    ++m_running;
    return waited;
}

void MemoryBudget::release(qint64 bytes)
{
    {
        const std::lock_guard lock(m_lock);
        m_used -= bytes;
        --m_running;
    }
    m_freed.notify_all();
}

} // namespace padwell::cli
