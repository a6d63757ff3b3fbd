// padwell-cli: the window's zero changes for scripts and large batches.

#include "batchrun.h"
#include "clitext.h"
#include "commandline.h"
#include "workbookjobs.h"

#include <QCoreApplication>
#include <QThread>

#include <cstdio>

using namespace padwell::cli;

namespace {

enum ExitStatus { AllChanged = 0, SomeFailed = 1, UsageFailure = 2 };

void print(std::FILE* stream, const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

int usageFailure(const QString& message)
{
    print(stderr, CliText::UsageError(message));
    return UsageFailure;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);

    const auto parsed = ParseCommandLine(QCoreApplication::arguments().mid(1),
                                         std::max(1, QThread::idealThreadCount()));
    if (std::holds_alternative<HelpRequest>(parsed)) {
        print(stdout, CliText::Help());
        return AllChanged;
    }
    if (const auto* problem = std::get_if<UsageProblem>(&parsed))
        return usageFailure(problem->message);
    const CommandLine& line = std::get<CommandLine>(parsed);

    const auto collected = CollectWorkbookJobs(line);
    if (const auto* problem = std::get_if<UsageProblem>(&collected))
        return usageFailure(problem->message);
    const WorkbookJobs& found = std::get<WorkbookJobs>(collected);

    for (const InputFailure& failure : found.failures)
        print(stderr, CliText::Failure(failure.path, failure.reason));

    BatchRun::Report report;
    report.started = [](int position, int total, const QString& path) {
        print(stderr, CliText::Progress(position, total, path));
    };
    report.failed = [](const QString& path, const QString& reason) {
        print(stderr, CliText::Failure(path, reason));
    };
    const int failedJobs = BatchRun(line.request, line.jobs, report).run(found.jobs);

    const int total = int(found.jobs.size() + found.failures.size());
    const int failed = failedJobs + int(found.failures.size());
    print(stdout, CliText::Summary(total - failed, total, failed));
    return failed == 0 ? AllChanged : SomeFailed;
}
