#include "cli/calcjob.h"

#include "cli/clitext.h"

#include <QDir>
#include <QFileInfo>

#if defined(PADWELL_HAVE_CALC)
#include "sheets/calc/calcserver.h"
#endif

namespace padwell::cli
{

#if defined(PADWELL_HAVE_CALC)

qint64 ChangeWorkbookInCalc(const WorkbookJob& job, const QString& soffice,
                            const std::function<qint64(Workbook&)>& change)
{
    calc::CalcServerOptions options;
    options.headless = true;
    if (!soffice.isEmpty())
        options.soffice = soffice;
    calc::CalcServer server(options);
    std::shared_ptr<Application> office;
    try {
        office = server.createInstance();
    } catch (const Error& e) {
        // The detail says why (not found, not executable, no answer); without one, the
        // description is all there is.
        throw Error(ErrorNumber::ApplicationDefined,
                    CliText::CalcUnavailable(QFileInfo(job.source).suffix(),
                                             e.detail().isEmpty() ? e.description() : e.detail()));
    }
    office->openWorkbook(job.source);
    const std::shared_ptr<Workbook> workbook = office->workbook(office->workbookCount());
    const qint64 written = change(*workbook);
    QDir().mkpath(QFileInfo(job.target).absolutePath());
    workbook->saveAs(job.target);
    return written;
}

#else

qint64 ChangeWorkbookInCalc(const WorkbookJob& job, const QString&,
                            const std::function<qint64(Workbook&)>&)
{
    throw Error(ErrorNumber::ApplicationDefined,
                CliText::CalcNotBuiltIn(QFileInfo(job.source).suffix()));
}

#endif

} // namespace padwell::cli
