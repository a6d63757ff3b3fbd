// Usage: padwell-window-bench WORKBOOK [--change]
// Opens WORKBOOK in a workbook window (on the platform QT_QPA_PLATFORM names), waits
// for the first paint of the grid, then scrolls the first sheet page by page to its
// end, repainting each page. With --change every cell first gets one leading zero,
// as a run over the entire workbook does, so the window opens with every cell marked,
// and after scrolling five of those changes are reverted one by one.
#include "engine/zerotransforms.h"
#include "sheets/builtin/builtinworkbook.h"
#include "sheets/builtin/workbookdocument.h"
#include "workbookwindow/sheetview.h"
#include "workbookwindow/windowdialogs.h"
#include "workbookwindow/workbookwindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTabWidget>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace padwell;
using namespace padwell::builtin;

namespace
{

class NoDialogs : public WindowDialogs
{
public:
    SaveAnswer askSaveChanges(QWidget*, const QString&) override { return SaveAnswer::Discard; }
    SaveAnswer askSaveAllChanges(QWidget*, const QStringList&) override
    {
        return SaveAnswer::Discard;
    }
    QString askSaveTarget(QWidget*, const QString&, const QString&) override { return {}; }
    void showError(QWidget*, const QString&) override {}
};

// Notes when the grid first paints.
class FirstPaint : public QObject
{
public:
    bool painted = false;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return false;
    }
};

double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

double ms(const QElapsedTimer& timer)
{
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "Usage: padwell-window-bench WORKBOOK [--change]\n");
        return 2;
    }
    const bool change = args.contains(QStringLiteral("--change"));

    QElapsedTimer timer;
    timer.start();
    auto document = std::make_shared<WorkbookDocument>(args.at(1));
    auto workbook = std::make_shared<BuiltinWorkbook>(document);
    const double openMs = ms(timer);
    const int sheet = document->worksheetIndexes().value(0);
    const CellArea used = document->usedRange(sheet);
    std::printf("workbook        %s: %lld cells in %d rows x %d columns\n",
                qPrintable(document->fileName()), used.cellCount(), used.bottom, used.right);
    std::printf("open            %.0f ms\n", openMs);

    if (change) {
        timer.restart();
        ChangeWorkbookCells(*workbook, ZeroOperation::AddLeading,
                            ZeroCount::adding(QStringLiteral("0")));
        std::printf("change all      %.0f ms\n", ms(timer));
    }

    timer.restart();
    auto* window = new WorkbookWindow(workbook, std::make_shared<NoDialogs>());
    window->sheetTabs()->setCurrentIndex(sheet);
    SheetView* view = window->sheetView(sheet);
    FirstPaint firstPaint;
    view->viewport()->installEventFilter(&firstPaint);
    const double buildMs = ms(timer);
    window->show();
    while (!firstPaint.painted)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const double firstPaintMs = ms(timer);
    std::printf("window built    %.0f ms (%lld changed cells indexed)\n", buildMs,
                qlonglong(window->changeCount()));
    std::printf("first paint     %.0f ms after building began\n", firstPaintMs);

    QScrollBar* bar = view->verticalScrollBar();
    std::vector<double> pages;
    timer.restart();
    QElapsedTimer page;
    while (bar->value() < bar->maximum()) {
        page.start();
        bar->setValue(bar->value() + bar->pageStep());
        view->viewport()->repaint();
        pages.push_back(ms(page));
    }
    const double scrollMs = ms(timer);
    std::sort(pages.begin(), pages.end());
    if (!pages.empty()) {
        const auto at = [&](double q) {
            return pages.at(std::min(pages.size() - 1, size_t(q * pages.size())));
        };
        std::printf("scroll          %zu pages of %d rows in %.0f ms: median %.2f ms, 99th %.2f "
                    "ms, max %.2f ms per page\n",
                    pages.size(), bar->pageStep(), scrollMs, at(0.5), at(0.99), pages.back());
    }
    if (change) {
        // Revert five changes spread down the sheet, one at a time, as the user does.
        std::vector<double> reverts;
        for (int k = 1; k <= 5; ++k) {
            const int row = std::max(1, used.bottom * k / 6);
            view->setCurrentIndex(view->model()->index(row - 1, 0));
            timer.restart();
            window->revertCurrentChange();
            reverts.push_back(ms(timer));
        }
        std::sort(reverts.begin(), reverts.end());
        std::printf("revert one      median %.2f ms, max %.2f ms (%lld changes left)\n",
                    reverts[reverts.size() / 2], reverts.back(), qlonglong(window->changeCount()));
    }
    std::printf("peak memory     %.0f MB\n", peakMegabytes());
    delete window;
    return 0;
}
