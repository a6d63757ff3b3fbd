// olderformats_bench [cells...]: padwell-cli on .xls and .ods workbooks, beside what
// LibreOffice itself spends on the same files in the same run. For each size and
// format, three jobs, each timed from the start of its office to the saved file:
//   floor        LibreOffice loads the workbook and stores it again unchanged, with the
//                format's own filter: the least any LibreOffice-based job can spend;
//   bulk         the same, plus the change done with Calc's bulk calls (one data-array
//                read, the rule on every cell, one format call, one data-array write);
//   padwell-cli  `padwell-cli remove-leading 2 --jobs 1 --output DIR BOOK`, which starts
//                its own headless office and walks the workbook as the window does.
// Needs LibreOffice, no display. Prints a Markdown table.

#include "benchsheet.h"
#include "ground/error.h"
#include "sheets/calc/calcformats.h"
#include "sheets/calc/officeprocess.h"
#include "sheets/calc/unostrings.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/sheet/XSpreadsheet.hpp>
#include <com/sun/star/sheet/XSpreadsheetDocument.hpp>

#include <cstdio>

using namespace com::sun::star;
using com::sun::star::uno::Reference;
using padwell::calc::toOUString;

namespace
{

// Ten columns: the tall, narrow shape of most real lists.
constexpr int Columns = 10;
const QString Soffice = QStringLiteral("/usr/lib/libreoffice/program/soffice");

rtl::OUString urlOf(const QString& path)
{
    return toOUString(QString::fromLatin1(QUrl::fromLocalFile(path).toEncoded()));
}

Reference<sheet::XSpreadsheetDocument> load(padwell::calc::OfficeProcess& office,
                                            const QString& path)
{
    uno::Sequence<beans::PropertyValue> arguments(1);
    arguments.getArray()[0].Name = "Hidden";
    arguments.getArray()[0].Value <<= true;
    return Reference<sheet::XSpreadsheetDocument>(
        office.desktop()->loadComponentFromURL(urlOf(path), "_blank", 0, arguments),
        uno::UNO_QUERY_THROW);
}

// With the filter Padwell itself writes a file of this name with.
void store(const Reference<sheet::XSpreadsheetDocument>& document, const QString& path)
{
    uno::Sequence<beans::PropertyValue> arguments(2);
    arguments.getArray()[0].Name = "FilterName";
    arguments.getArray()[0].Value <<= toOUString(padwell::calc::CalcFilterFor(path));
    arguments.getArray()[1].Name = "Overwrite";
    arguments.getArray()[1].Value <<= true;
    Reference<frame::XStorable>(document, uno::UNO_QUERY_THROW)->storeToURL(urlOf(path), arguments);
}

// One office from its start to its end, around `job`; seconds.
template <typename Job> double inOffice(const padwell::calc::OfficeOptions& options, Job job)
{
    const auto registry = std::make_shared<padwell::calc::OfficeRegistry>();
    QElapsedTimer timer;
    timer.start();
    {
        const std::shared_ptr<padwell::calc::OfficeProcess> office =
            padwell::calc::OfficeProcess::start(options, registry);
        job(*office);
    }
    registry->endAll();
    return timer.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QList<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.append(QString::fromLocal8Bit(argv[i]).toInt());
    if (sizes.isEmpty())
        sizes = {10000, 100000};
    QTemporaryDir dir;
    padwell::calc::OfficeOptions options{Soffice, dir.filePath(QStringLiteral("profiles")), 60000,
                                         true};

    std::printf("| Cells | Format | Floor: load + store (s) | Bulk job (s) | padwell-cli (s) | "
                "padwell-cli / bulk | padwell-cli / floor |\n");
    std::printf("|---:|---|---:|---:|---:|---:|---:|\n");
    try {
        // A first office makes the profile, so no job below pays for a first start.
        inOffice(options, [](padwell::calc::OfficeProcess&) {});
        for (const int cells : sizes) {
            const int rows = std::max(1, cells / Columns);
            const QString flat = dir.filePath(QStringLiteral("bench-%1.fods").arg(cells));
            padwell::calc::bench::WriteBenchSheet(flat, rows, Columns);
            for (const QString& format : {QStringLiteral("xls"), QStringLiteral("ods")}) {
                const QString input =
                    dir.filePath(QStringLiteral("bench-%1.%2").arg(cells).arg(format));
                inOffice(options, [&](padwell::calc::OfficeProcess& office) {
                    store(load(office, flat), input);
                });
                const QString copy = dir.filePath(QStringLiteral("copy.") + format);
                const double floor = inOffice(options, [&](padwell::calc::OfficeProcess& office) {
                    store(load(office, input), copy);
                });
                const double bulk = inOffice(options, [&](padwell::calc::OfficeProcess& office) {
                    const Reference<sheet::XSpreadsheetDocument> document = load(office, input);
                    const Reference<sheet::XSpreadsheet> sheet(
                        Reference<container::XIndexAccess>(document->getSheets(),
                                                           uno::UNO_QUERY_THROW)
                            ->getByIndex(0),
                        uno::UNO_QUERY_THROW);
                    padwell::calc::bench::RemoveTwoLeadingZerosInBulk(document, sheet, rows,
                                                                      Columns);
                    store(document, copy);
                });
                QProcess cli;
                QElapsedTimer timer;
                timer.start();
                cli.start(QStringLiteral(PADWELL_CLI),
                          {QStringLiteral("remove-leading"), QStringLiteral("2"),
                           QStringLiteral("--jobs"), QStringLiteral("1"),
                           QStringLiteral("--output"), dir.filePath(QStringLiteral("out")), input});
                if (!cli.waitForFinished(600000) || cli.exitCode() != 0) {
                    std::fprintf(stderr, "padwell-cli failed: %s\n",
                                 cli.readAllStandardError().constData());
                    return 1;
                }
                const double padwell = timer.nsecsElapsed() / 1e9;
                std::printf("| %d | .%s | %.2f | %.2f | %.2f | %.2f | %.2f |\n", rows * Columns,
                            qPrintable(format), floor, bulk, padwell, padwell / bulk,
                            padwell / floor);
                std::fflush(stdout);
            }
        }
    } catch (const padwell::Error& e) {
        std::fprintf(stderr, "%s %s\n", qPrintable(e.description()), qPrintable(e.detail()));
        return 1;
    } catch (const uno::Exception& e) {
        std::fprintf(stderr, "%s\n", qPrintable(padwell::calc::toQString(e.Message)));
        return 1;
    }
    return 0;
}
