#include "batchrun.h"

#include "builtinapplication.h"
#include "builtinworkbook.h"
#include "resolveblock.h"
#include "workbookdocument.h"

#include <QDir>
#include <QFileInfo>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace padwell::cli {

using builtin::BuiltinApplication;
using builtin::WorkbookDocument;

void ChangeWorkbookFile(const WorkbookJob& job, const ChangeRequest& request)
{
    BuiltinApplication instance;
    instance.openWorkbook(job.source);
    const auto workbook = instance.builtinWorkbook(instance.workbookCount());
    switch (request.scope) {
    case ChangeScope::EntireWorkbook:
        ChangeWorkbookCells(*workbook, request.operation, request.count);
        break;
    case ChangeScope::ActiveSheet:
        ChangeActiveSheetCells(*workbook, request.operation, request.count);
        break;
    case ChangeScope::CellBlock:
        ChangeBlockCells(ResolveBlock(*workbook, request.block), request.operation, request.count);
        break;
    }
    WorkbookDocument& document = workbook->document();
    if (job.target == job.source) {
        document.save();
        return;
    }
    QDir().mkpath(QFileInfo(job.target).absolutePath());
    document.saveAs(job.target, WorkbookDocument::AfterSave::Close);
}

BatchRun::BatchRun(ChangeRequest request, int workers, Report report)
    : m_request(std::move(request)), m_workers(workers), m_report(std::move(report))
{
}

int BatchRun::run(const QList<WorkbookJob>& jobs)
{
    const int total = int(jobs.size());
    std::atomic<int> next{0};
    std::atomic<int> failures{0};
    std::atomic<int> finished{0};
    std::mutex reportLock;
    std::condition_variable allFinished;

    auto work = [&] {
        for (int k = next++; k < total; k = next++) {
            const WorkbookJob& job = jobs.at(k);
            if (total > 1 && m_report.started) {
                const std::lock_guard lock(reportLock);
                m_report.started(k + 1, total, job.source);
            }
            try {
                ChangeWorkbookFile(job, m_request);
            } catch (...) {
                ++failures;
                const QString reason = describeException(std::current_exception());
                const std::lock_guard lock(reportLock);
                if (m_report.failed)
                    m_report.failed(job.source, reason);
            }
            {
                const std::lock_guard lock(reportLock);
                ++finished;
            }
            allFinished.notify_all();
        }
    };

    const int workerCount = std::max(1, std::min(m_workers, total));
    std::vector<std::thread> workers;
    workers.reserve(workerCount);
    for (int w = 0; w < workerCount; ++w)
        workers.emplace_back(work);

    // A single workbook says nothing unless it takes long enough to wonder about.
    if (total == 1 && m_report.started) {
        std::unique_lock lock(reportLock);
        if (!allFinished.wait_for(lock, std::chrono::seconds(1), [&] { return finished == total; }))
            m_report.started(1, 1, jobs.first().source);
    }
    for (std::thread& worker : workers)
        worker.join();
    return failures;
}

} // namespace padwell::cli
