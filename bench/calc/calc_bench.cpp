// calc_bench [ROWSxCOLUMNS | cells]...: removes two leading zeros from every cell of a
// generated sheet of that shape (a plain count of cells: 100 columns),
// once through the automation surface (ChangeWorkbookCells, cell by cell as the walk
// does, then showing the document) and once with Calc's bulk calls, each in a fresh office, and
// prints cells per second for both. Then the surface again on the same sheet with one more cell at
// XFD1048576, so that its used range is the whole sheet, and the time that costs
// against the sheet without it. Needs LibreOffice and an X display; under Xvfb pass -noreset, since
// an office starting while Xvfb resets after its last client left cannot connect:
//   xvfb-run -a -s "-noreset -screen 0 1280x800x24" ./calc_bench 5000x10 50000x10 500x100

#include "benchsheet.h"
#include "engine/zerotransforms.h"
#include "sheets/calc/calcserver.h"
#include "sheets/calc/officeprocess.h"
#include "sheets/calc/unostrings.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QUrl>

#include <com/sun/star/awt/XWindow.hpp>
#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/document/XActionLockable.hpp>
#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/frame/XFrame.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/lang/Locale.hpp>
#include <com/sun/star/sheet/XCellRangeData.hpp>
#include <com/sun/star/sheet/XSheetCellRange.hpp>
#include <com/sun/star/sheet/XSpreadsheet.hpp>
#include <com/sun/star/sheet/XSpreadsheetDocument.hpp>
#include <com/sun/star/table/XCellCursor.hpp>
#include <com/sun/star/util/XNumberFormatsSupplier.hpp>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>

using namespace com::sun::star;
using com::sun::star::uno::Reference;

namespace
{

constexpr int DefaultColumns = 100;

struct Shape {
    int rows = 0;
    int columns = 0;
};

// "5000x10" is 5,000 rows of 10 columns; "50000" is 50,000 cells in rows of 100.
std::optional<Shape> parseShape(const QString& argument)
{
    bool ok = false;
    const QStringList parts = argument.toLower().split(u'x');
    if (parts.size() == 2) {
        bool columnsOk = false;
        const Shape shape{parts.at(0).toInt(&ok), parts.at(1).toInt(&columnsOk)};
        if (!ok || !columnsOk || shape.rows < 1 || shape.columns < 1)
            return std::nullopt;
        return shape;
    }
    const int cells = argument.toInt(&ok);
    if (!ok || cells < 1)
        return std::nullopt;
    return Shape{std::max(1, cells / DefaultColumns), DefaultColumns};
}

double perCell(const QString& path, padwell::calc::CalcServer& server)
{
    const std::shared_ptr<padwell::Application> calc = server.createInstance();
    calc->openWorkbook(path);
    const std::shared_ptr<padwell::Workbook> workbook = calc->workbook(1);
    QElapsedTimer timer;
    timer.start();
    padwell::ChangeWorkbookCells(*workbook, padwell::ZeroOperation::RemoveLeading,
                                 padwell::ZeroCount::removing(2));
    const double walk = timer.nsecsElapsed() / 1e9;
    // Showing the window is part of the job: what was put off while hidden happens here.
    calc->setVisible(true);
    const double seconds = timer.nsecsElapsed() / 1e9;
    std::printf("  surface: walk %.3f s, show %.3f s\n", walk, seconds - walk);
    const std::shared_ptr<padwell::Worksheet> sheet = workbook->worksheets().first();
    std::printf("  surface sample: A1=%s B1=%s J1=%s\n", qPrintable(sheet->text(1, 1)),
                qPrintable(sheet->text(1, 2)), qPrintable(sheet->text(1, 10)));
    return seconds;
}

// The first office on a new profile fills the profile's caches when it first shows a
// document, which a user's profile has done long before: done once, untimed, so the
// first shape measured does not carry it.
void warmUp(const QString& path, padwell::calc::CalcServer& server)
{
    padwell::calc::bench::WriteBenchSheet(path, 10, 10);
    const std::shared_ptr<padwell::Application> calc = server.createInstance();
    calc->openWorkbook(path);
    padwell::ChangeWorkbookCells(*calc->workbook(1), padwell::ZeroOperation::RemoveLeading,
                                 padwell::ZeroCount::removing(2));
    calc->setVisible(true);
    server.closeAllInstances();
}

// What single calls cost here, 1000 of each on one held cursor, for reading the figures.
void printCallCosts(const Reference<sheet::XSpreadsheetDocument>& document,
                    const Reference<sheet::XSpreadsheet>& sheet)
{
    const Reference<table::XCellCursor> cursor(
        sheet->createCursorByRange(Reference<sheet::XSheetCellRange>(
            sheet->getCellRangeByPosition(0, 0, 0, 0), uno::UNO_QUERY_THROW)),
        uno::UNO_QUERY_THROW);
    const Reference<beans::XPropertySet> properties(cursor, uno::UNO_QUERY_THROW);
    const Reference<sheet::XCellRangeData> data(cursor, uno::UNO_QUERY_THROW);
    const sal_Int32 textKey =
        Reference<util::XNumberFormatsSupplier>(document, uno::UNO_QUERY_THROW)
            ->getNumberFormats()
            ->queryKey("@", lang::Locale(), false);
    const auto measure = [](const char* what, const std::function<void(int)>& call) {
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < 1000; ++i)
            call(i);
        std::printf("  %-28s %6.0f us per call\n", what, timer.nsecsElapsed() / 1e3 / 1000);
    };
    measure("cursor move", [&](int i) { cursor->gotoOffset(i % 2 ? -1 : 1, 0); });
    measure("number format",
            [&](int) { properties->setPropertyValue("NumberFormat", uno::Any(textKey)); });
    measure("read protection", [&](int) { properties->getPropertyValue("CellProtection"); });
    uno::Sequence<uno::Sequence<uno::Any>> one(1);
    one.getArray()[0] = uno::Sequence<uno::Any>(1);
    one.getArray()[0].getArray()[0] <<= rtl::OUString("0012");
    measure("data array write", [&](int) { data->setDataArray(one); });
    measure("cell fetch", [&](int i) { sheet->getCellByPosition(i % 100, 1); });
    measure("move, format, write", [&](int i) {
        cursor->gotoOffset(i % 100 == 0 ? -99 : 1, i % 100 == 0 ? 1 : 0);
        properties->setPropertyValue("NumberFormat", uno::Any(textKey));
        data->setDataArray(one);
    });
    measure("move, write", [&](int i) {
        cursor->gotoOffset(i % 100 == 0 ? -99 : 1, i % 100 == 0 ? 1 : 0);
        data->setDataArray(one);
    });
    Reference<document::XActionLockable>(document, uno::UNO_QUERY_THROW)->addActionLock();
    measure("locked: move, format, write", [&](int i) {
        cursor->gotoOffset(i % 100 == 0 ? -99 : 1, i % 100 == 0 ? 1 : 0);
        properties->setPropertyValue("NumberFormat", uno::Any(textKey));
        data->setDataArray(one);
    });
    Reference<beans::XPropertySet>(document, uno::UNO_QUERY_THROW)
        ->setPropertyValue("IsUndoEnabled", uno::Any(false));
    measure("no undo: move, format, write", [&](int i) {
        cursor->gotoOffset(i % 100 == 0 ? -99 : 1, i % 100 == 0 ? 1 : 0);
        properties->setPropertyValue("NumberFormat", uno::Any(textKey));
        data->setDataArray(one);
    });
    Reference<document::XActionLockable>(document, uno::UNO_QUERY_THROW)->removeActionLock();
}

struct BulkTimes {
    double change = 0; // the read, the format call and the write
    double show = 0;   // then showing the document, as the surface's job ends
};

// The same job as one read, one format call and one write for the whole sheet.
BulkTimes bulk(const QString& path, const Shape& shape, const padwell::calc::OfficeOptions& options,
               const std::shared_ptr<padwell::calc::OfficeRegistry>& registry)
{
    const std::shared_ptr<padwell::calc::OfficeProcess> office =
        padwell::calc::OfficeProcess::start(options, registry);
    uno::Sequence<beans::PropertyValue> arguments(1);
    arguments.getArray()[0].Name = "Hidden";
    arguments.getArray()[0].Value <<= true;
    const Reference<sheet::XSpreadsheetDocument> document(
        office->desktop()->loadComponentFromURL(
            padwell::calc::toOUString(QUrl::fromLocalFile(path).toString()), "_blank", 0,
            arguments),
        uno::UNO_QUERY_THROW);
    const Reference<sheet::XSpreadsheet> sheet(
        Reference<container::XIndexAccess>(document->getSheets(), uno::UNO_QUERY_THROW)
            ->getByIndex(0),
        uno::UNO_QUERY_THROW);
    printCallCosts(document, sheet);
    QElapsedTimer timer;
    timer.start();
    padwell::calc::bench::RemoveTwoLeadingZerosInBulk(document, sheet, shape.rows, shape.columns);
    BulkTimes times;
    times.change = timer.nsecsElapsed() / 1e9;
    const Reference<frame::XModel> model(document, uno::UNO_QUERY_THROW);
    model->getCurrentController()->getFrame()->getContainerWindow()->setVisible(true);
    times.show = timer.nsecsElapsed() / 1e9 - times.change;
    return times;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QList<Shape> shapes;
    for (int i = 1; i < argc; ++i) {
        const std::optional<Shape> shape = parseShape(QString::fromLocal8Bit(argv[i]));
        if (!shape) {
            std::fprintf(stderr, "usage: calc_bench [ROWSxCOLUMNS | cells]...\n");
            return 2;
        }
        shapes.append(*shape);
    }
    if (shapes.isEmpty())
        shapes = {{100, DefaultColumns}, {1000, DefaultColumns}};
    QTemporaryDir dir;
    const QString profiles = dir.filePath(QStringLiteral("profiles"));
    padwell::calc::CalcServer server(
        {QStringLiteral("/usr/lib/libreoffice/program/soffice"), profiles, 30000});
    const auto registry = std::make_shared<padwell::calc::OfficeRegistry>();
    const padwell::calc::OfficeOptions options{
        QStringLiteral("/usr/lib/libreoffice/program/soffice"), profiles, 30000};
    try {
        warmUp(dir.filePath(QStringLiteral("warm-up.fods")), server);
        for (const Shape& shape : shapes) {
            const QString name = QStringLiteral("bench-%1x%2").arg(shape.rows).arg(shape.columns);
            const QString path = dir.filePath(name + QStringLiteral(".fods"));
            padwell::calc::bench::WriteBenchSheet(path, shape.rows, shape.columns);
            const double surface = perCell(path, server);
            // The shown document holds its file; the bulk run opens it in an office of its own.
            server.closeAllInstances();
            const BulkTimes direct = bulk(path, shape, options, registry);
            const double n = double(shape.rows) * shape.columns;
            std::printf("%d x %d = %d cells: surface %.2f s (%.0f cells/s), bulk %.3f s (%.0f "
                        "cells/s), ratio %.1f\n",
                        shape.rows, shape.columns, int(n), surface, n / surface, direct.change,
                        n / direct.change, surface / direct.change);
            // The surface's time ends with the document on screen: so does this one.
            std::printf("  bulk then shown: %.3f s, ratio %.1f\n", direct.change + direct.show,
                        surface / (direct.change + direct.show));
            std::fflush(stdout);
            server.closeAllInstances();
            registry->endAll();

            const QString strayPath = dir.filePath(name + QStringLiteral("-stray.fods"));
            padwell::calc::bench::WriteBenchSheet(strayPath, shape.rows, shape.columns, true);
            const double withStray = perCell(strayPath, server);
            std::printf(
                "%d cells and one at XFD1048576: surface %.2f s, %.2f times the sheet without it\n",
                int(n), withStray, withStray / surface);
            std::fflush(stdout);
            server.closeAllInstances();
            registry->endAll();
        }
    } catch (const padwell::Error& e) {
        std::fprintf(stderr, "%s %s\n", qPrintable(e.description()), qPrintable(e.detail()));
        server.closeAllInstances();
        registry->endAll();
        return 1;
    } catch (const uno::Exception& e) {
        std::fprintf(stderr, "%s\n", qPrintable(padwell::calc::toQString(e.Message)));
        server.closeAllInstances();
        registry->endAll();
        return 1;
    }
    return 0;
}
