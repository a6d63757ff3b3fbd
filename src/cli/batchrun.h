#pragma once

#include "commandline.h"
#include "workbookjobs.h"

#include <QString>

#include <functional>

namespace padwell::cli {

// Opens one workbook in a headless instance of the built-in engine of its own,
// changes it with the window's walks and writes it to the job's target. Nothing is
// written when any step fails; the failure propagates as padwell::Error.
void ChangeWorkbookFile(const WorkbookJob& job, const ChangeRequest& request);

// Changes many workbooks with a number of worker threads. Every workbook is
// independent: each worker opens its own instance and document, and the engine
// keeps no shared mutable state.
class BatchRun {
public:
    struct Report {
        // A workbook is started: position from 1. Called for every workbook of a
        // batch, and for a single workbook once it has taken longer than a second.
        std::function<void(int position, int total, const QString& path)> started;
        std::function<void(const QString& path, const QString& reason)> failed;
    };

    BatchRun(ChangeRequest request, int workers, Report report);

    // Returns how many jobs failed. The report's members are called one at a time,
    // from the worker threads.
    int run(const QList<WorkbookJob>& jobs);

private:
    ChangeRequest m_request;
    int m_workers;
    Report m_report;
};

} // namespace padwell::cli
