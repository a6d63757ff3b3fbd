/*
 * A main window for one workbook: a tab per sheet, holding a SheetView for a worksheet and a note
 * label for any other kind, plus a change panel and a Changes menu driven by a ChangeIndex rebuilt
 * from the document. File actions save, save as and close through WindowDialogs, so the answers
 * can come from Qt dialogs or a test. All windows sit in one static list that drives Save All,
 * Close All and the titles, since a title depends on the other windows' paths. promptBlock runs a
 * nested event loop with the window application-modal until the prompt bar is accepted or
 * cancelled, or the window closes or is destroyed.
 */
#include "workbookwindow/workbookwindow.h"

#include "engine/blockaddress.h"
#include "ground/a1reference.h"
#include "ground/applicationtitle.h"
#include "sheets/builtin/builtinworkbook.h"
#include "sheets/builtin/builtinworksheet.h"
#include "sheets/builtin/workbookdocument.h"
#include "workbookwindow/blockpromptbar.h"
#include "workbookwindow/changedescription.h"
#include "workbookwindow/changepanel.h"
#include "workbookwindow/sheetmodel.h"
#include "workbookwindow/sheetview.h"
#include "workbookwindow/windowdialogs.h"
#include "workbookwindow/windowtexts.h"
#include "workbookwindow/windowtitles.h"

#include <QAction>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QPointer>
#include <QTabWidget>
#include <QVBoxLayout>

namespace padwell::builtin
{

namespace
{

// Worksheets get an empty note; only the other kinds' tabs show one.
QString noteFor(const SheetInfo& sheet)
{
    switch (sheet.kind) {
    case SheetKind::ChartSheet:
        return WindowText::chartSheetNote(sheet.name);
    case SheetKind::DialogSheet:
        return WindowText::dialogSheetNote(sheet.name);
    case SheetKind::MacroSheet:
        return WindowText::macroSheetNote(sheet.name);
    case SheetKind::Worksheet:
        break;
    }
    return {};
}

// An Error gives its own description, any other std::exception its what() read as local 8-bit
// text.
QString failureText(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const Error& error) {
        return error.description();
    } catch (const std::exception& error) {
        return QString::fromLocal8Bit(error.what());
    }
}

} // namespace

WorkbookWindow::WorkbookWindow(std::shared_ptr<BuiltinWorkbook> workbook,
                               std::shared_ptr<WindowDialogs> dialogs)
    : m_workbook(std::move(workbook)), m_document(m_workbook->documentPointer()),
      m_dialogs(std::move(dialogs))
{
    // An accepted close destroys the window, and the destructor takes it out of openWindows.
    setAttribute(Qt::WA_DeleteOnClose);
    buildMenus();

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_promptBar = new BlockPromptBar(central);
    m_promptBar->hide();
    m_tabs = new QTabWidget(central);
    m_tabs->setTabPosition(QTabWidget::South);
    m_tabs->setDocumentMode(true);
    // The panel takes the four Changes actions, so buildMenus must run before this.
    m_panel = new ChangePanel({m_previous, m_next, m_revertThis, m_revertAll}, central);
    layout->addWidget(m_promptBar);
    layout->addWidget(m_tabs, 1);
    layout->addWidget(m_panel);
    setCentralWidget(central);
    buildSheets();

    connect(m_tabs, &QTabWidget::currentChanged, this, [this] {
        updateCurrentCell();
        updatePromptAddress();
    });
    connect(m_promptBar, &BlockPromptBar::accepted, this, &WorkbookWindow::acceptPrompt);
    connect(m_promptBar, &BlockPromptBar::cancelled, this, [this] { endPrompt(std::nullopt); });
    connect(m_promptBar, &BlockPromptBar::addressEntered, this, &WorkbookWindow::applyTypedAddress);

    resize(960, 640);
    // The window joins the list before any title is computed, so workbookName finds its own index;
    // every other title is then redone, since a new file of the same name may need a folder part.
    openWindows().append(this);
    m_changes.rebuild(*m_document);
    showChangeState();
    updateAllTitles();
}

WorkbookWindow::~WorkbookWindow()
{
    // Destroyed during a prompt: the loop ends, and promptBlock sees its guard is null and touches
    // no member.
    if (m_promptLoop)
        m_promptLoop->quit();
    openWindows().removeOne(this);
    // After removal, the remaining titles may drop a folder part they no longer need.
    updateAllTitles();
}

void WorkbookWindow::buildMenus()
{
    QMenu* file = menuBar()->addMenu(WindowText::FileMenu);
    // Lambdas, since save and saveAs return a bool the action has no use for.
    QAction* save = file->addAction(WindowText::Save, this, [this] { this->save(); });
    save->setShortcut(QKeySequence::Save);
    QAction* saveAs = file->addAction(WindowText::SaveAs, this, [this] { this->saveAs(); });
    saveAs->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    file->addSeparator();
    QAction* close = file->addAction(WindowText::Close, this, &QWidget::close);
    close->setShortcut(QKeySequence::Close);
    file->addSeparator();
    QAction* saveAll = file->addAction(WindowText::SaveAll, this, &WorkbookWindow::saveAll);
    saveAll->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_S));
    QAction* closeAll = file->addAction(WindowText::CloseAll, this, &WorkbookWindow::closeAll);
    closeAll->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_W));

    QMenu* changes = menuBar()->addMenu(WindowText::ChangesMenu);
    m_previous =
        changes->addAction(WindowText::PreviousChange, this, &WorkbookWindow::goToPreviousChange);
    m_previous->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F8));
    m_next = changes->addAction(WindowText::NextChange, this, &WorkbookWindow::goToNextChange);
    m_next->setShortcut(QKeySequence(Qt::Key_F8));
    changes->addSeparator();
    m_revertThis =
        changes->addAction(WindowText::RevertThis, this, &WorkbookWindow::revertCurrentChange);
    m_revertAll =
        changes->addAction(WindowText::RevertAll, this, &WorkbookWindow::revertAllChanges);
}

void WorkbookWindow::buildSheets()
{
    const QList<SheetInfo>& sheets = m_document->sheets();
    for (int i = 0; i < sheets.size(); ++i) {
        const SheetInfo& sheet = sheets.at(i);
        // A state of "visible" or empty shows the plain name; any other state marks the tab
        // hidden.
        const QString tabText = sheet.state == QLatin1String("visible") || sheet.state.isEmpty()
                                    ? sheet.name
                                    : WindowText::hiddenSheetTab(sheet.name);
        if (sheet.kind != SheetKind::Worksheet) {
            auto* note = new QLabel(noteFor(sheet), m_tabs);
            note->setAlignment(Qt::AlignCenter);
            m_tabs->addTab(note, tabText);
            // The null entry keeps m_views' index equal to the tab's and the sheet's index.
            m_views.append(nullptr);
            continue;
        }
        auto* view = new SheetView(new SheetModel(m_document, i, this), m_tabs);
        m_tabs->addTab(view, tabText);
        m_views.append(view);
        connect(view->selectionModel(), &QItemSelectionModel::currentChanged, this,
                &WorkbookWindow::updateCurrentCell);
        connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                &WorkbookWindow::updatePromptAddress);
        // Every worksheet starts with A1 current, so the panel has a cell to describe.
        view->setCurrentIndex(view->model()->index(0, 0));
    }
    const int active = m_document->activeSheetIndex();
    // An active index outside the tabs leaves the first tab current.
    if (active >= 0 && active < m_tabs->count())
        m_tabs->setCurrentIndex(active);
}

SheetView* WorkbookWindow::sheetView(int sheetIndex) const
{
    // Null for an index out of range and for a tab that is not a worksheet.
    return sheetIndex >= 0 && sheetIndex < m_views.size() ? m_views.at(sheetIndex) : nullptr;
}

SheetView* WorkbookWindow::currentView() const
{
    return sheetView(m_tabs->currentIndex());
}

QString WorkbookWindow::sheetName(int sheetIndex) const
{
    return m_document->sheets().at(sheetIndex).name;
}

// Grows and repaints each model, reapplies each layout from the sheet, then rebuilds the change
// index from the document.
void WorkbookWindow::refresh()
{
    for (SheetView* view : std::as_const(m_views)) {
        if (!view)
            continue;
        view->sheetModel()->refresh();
        view->applyLayout();
    }
    m_changes.rebuild(*m_document);
    showChangeState();
}

void WorkbookWindow::showChangeState()
{
    // Navigation and Revert All need at least one change; Revert This is decided per cell in
    // updateCurrentCell.
    m_panel->setChangeCount(m_changes.count());
    m_previous->setEnabled(m_changes.count() > 0);
    m_next->setEnabled(m_changes.count() > 0);
    m_revertAll->setEnabled(m_changes.count() > 0);
    updateTitle();
    updateCurrentCell();
}

QList<WorkbookWindow*>& WorkbookWindow::openWindows()
{
    // A function-local static: one list shared by every window.
    static QList<WorkbookWindow*> windows;
    return windows;
}

// Every window's title depends on the files the others show.
void WorkbookWindow::updateAllTitles()
{
    for (WorkbookWindow* window : std::as_const(openWindows()))
        window->updateTitle();
}

void WorkbookWindow::updateTitle()
{
    const bool modified = m_document->isModified();
    setWindowTitle(WindowText::title(workbookName(), modified, ApplicationTitle()));
    setWindowModified(modified);
}

// The file's name, with the part of its folder that tells it apart from the other
// windows' files of the same name, so the title and the close question agree.
QString WorkbookWindow::workbookName() const
{
    QStringList paths;
    for (const WorkbookWindow* window : std::as_const(openWindows()))
        paths.append(window->m_document->path());
    // DistinguishingFolders answers in the order of paths, so this window's index picks its own
    // part; value() gives an empty part for a window not in the list. Windows on "/r/2024/a.xlsx"
    // and "/r/2025/a.xlsx" read "a.xlsx (2024)" and "a.xlsx (2025)".
    const QString folderPart = DistinguishingFolders(paths).value(openWindows().indexOf(this));
    return WindowText::workbookName(m_document->fileName(), folderPart);
}

ChangeIndex::Position WorkbookWindow::currentPosition() const
{
    const int sheet = m_tabs->currentIndex();
    const SheetView* view = sheetView(sheet);
    const QModelIndex current = view ? view->currentIndex() : QModelIndex();
    // Row 0 means no current cell, which updateCurrentCell treats as nothing to show.
    if (!current.isValid())
        return {sheet, 0, 0};
    return {sheet, current.row() + 1, current.column() + 1};
}

void WorkbookWindow::updateCurrentCell()
{
    const ChangeIndex::Position cell = currentPosition();
    if (cell.row == 0) {
        m_panel->showCell({}, nullptr);
        m_revertThis->setEnabled(false);
        return;
    }
    const std::optional<qsizetype> k = m_changes.find(cell);
    // A one-cell block on the current sheet, as the panel's address.
    const QString address =
        BlockAddress{sheetName(cell.sheet), {{cell.row, cell.column, cell.row, cell.column}}}
            .toString();
    if (k) {
        const ChangeTexts texts =
            DescribeChange(*m_document, m_document->change(cell.sheet, cell.row, cell.column));
        m_panel->showCell(address, &texts);
    } else {
        m_panel->showCell(address, nullptr);
    }
    m_revertThis->setEnabled(k.has_value());
}

void WorkbookWindow::goToChange(qsizetype k)
{
    const ChangeIndex::Position change = m_changes.at(k);
    // The tab changes before goToCell, so the cell is selected in the view that is shown.
    m_tabs->setCurrentIndex(change.sheet);
    if (SheetView* view = sheetView(change.sheet))
        view->goToCell(change.row, change.column);
    updateCurrentCell();
}

void WorkbookWindow::goToNextChange()
{
    // Nothing happens when the index has no change to go to.
    if (const std::optional<qsizetype> k = m_changes.next(currentPosition()))
        goToChange(*k);
}

void WorkbookWindow::goToPreviousChange()
{
    if (const std::optional<qsizetype> k = m_changes.previous(currentPosition()))
        goToChange(*k);
}

void WorkbookWindow::revertCurrentChange()
{
    const ChangeIndex::Position cell = currentPosition();
    if (!m_changes.find(cell))
        return;
    // The change leaves the index only when the revert succeeded; on failure the error is shown
    // and the grids are still refreshed.
    try {
        m_document->revertCell(cell.sheet, cell.row, cell.column);
        m_changes.remove(cell);
    } catch (...) {
        m_dialogs->showError(this, failureText(std::current_exception()));
    }
    // Formulas anywhere in the workbook may show other results now; the layout and
    // the other changes stay as they are.
    for (SheetView* view : std::as_const(m_views)) {
        if (view)
            view->sheetModel()->refresh();
    }
    showChangeState();
}

void WorkbookWindow::revertAllChanges()
{
    try {
        m_document->revertAll();
    } catch (...) {
        m_dialogs->showError(this, failureText(std::current_exception()));
    }
    // Refreshed even after a failure, so the index matches whatever the document now holds.
    refresh();
}

bool WorkbookWindow::save()
{
    try {
        m_document->save();
    } catch (...) {
        m_dialogs->showError(this, WindowText::saveFailed(failureText(std::current_exception())));
        return false;
    }
    // The saved file was read back: every grid shows it, with no change marked.
    refresh();
    return true;
}

bool WorkbookWindow::saveAs()
{
    // Lower-cased: "Book.XLSM" gives "xlsm".
    const QString suffix = QFileInfo(m_document->path()).suffix().toLower();
    QString target =
        m_dialogs->askSaveTarget(this, m_document->path(), WindowText::saveFilter(suffix));
    if (target.isEmpty())
        return false;
    const QString targetSuffix = QFileInfo(target).suffix();
    // A name without a suffix gets the workbook's own: "report" becomes "report.xlsm". A different
    // suffix, compared case-insensitively, is refused.
    if (targetSuffix.isEmpty()) {
        target += u'.' + suffix;
    } else if (targetSuffix.compare(suffix, Qt::CaseInsensitive) != 0) {
        // The parts keep the content type of the workbook as opened: a macro workbook
        // under an .xlsx name is a file the application refuses to open.
        m_dialogs->showError(this, WindowText::wrongKind(suffix));
        return false;
    }
    try {
        m_document->saveAs(target, WorkbookDocument::AfterSave::Reopen);
    } catch (...) {
        m_dialogs->showError(this, WindowText::saveFailed(failureText(std::current_exception())));
        return false;
    }
    refresh();
    // The path may have changed, so every window's folder part may too.
    updateAllTitles();
    return true;
}

void WorkbookWindow::saveAll()
{
    // Walks a copy of the list; a save that fails shows its error and the loop goes on with the
    // next window.
    for (WorkbookWindow* window : QList(openWindows())) {
        if (window->m_document->isModified())
            window->save();
    }
}

void WorkbookWindow::closeAll()
{
    // QPointer, so a window destroyed while earlier ones close is skipped.
    QList<QPointer<WorkbookWindow>> windows;
    QStringList unsaved;
    for (WorkbookWindow* window : std::as_const(openWindows())) {
        windows.append(window);
        if (window->m_document->isModified())
            unsaved.append(window->workbookName());
    }
    // With nothing unsaved, no question is asked and every window closes.
    WindowDialogs::SaveAnswer answer = WindowDialogs::SaveAnswer::Discard;
    if (!unsaved.isEmpty())
        answer = m_dialogs->askSaveAllChanges(this, unsaved);
    if (answer == WindowDialogs::SaveAnswer::Cancel)
        return;
    for (const QPointer<WorkbookWindow>& window : std::as_const(windows)) {
        if (!window)
            continue;
        // A window whose save failed stays open; the others still close.
        if (answer == WindowDialogs::SaveAnswer::Save && window->m_document->isModified() &&
            !window->save())
            continue;
        // Tells closeEvent that this close was already answered, so it asks nothing more.
        window->m_closeAnswered = true;
        window->close();
    }
}

void WorkbookWindow::closeEvent(QCloseEvent* event)
{
    // Closing during a prompt ends the prompt as cancelled.
    if (m_promptLoop)
        endPrompt(std::nullopt);
    // Only when the document is modified is the flag read and cleared, so it covers that one
    // close.
    if (m_document->isModified() && !std::exchange(m_closeAnswered, false)) {
        switch (m_dialogs->askSaveChanges(this, workbookName())) {
        case WindowDialogs::SaveAnswer::Save:
            if (!save()) {
                event->ignore();
                return;
            }
            break;
        case WindowDialogs::SaveAnswer::Discard:
            break;
        case WindowDialogs::SaveAnswer::Cancel:
            event->ignore();
            return;
        }
    }
    event->accept();
}

std::optional<Range> WorkbookWindow::promptBlock(const QString& prompt)
{
    // A second prompt while one runs is refused at once.
    if (m_promptLoop)
        return std::nullopt;
    QPointer<WorkbookWindow> self(this);
    std::optional<Range> block;
    QEventLoop loop;
    // Both point at locals of this call; they are valid only while the loop runs and are cleared
    // after it.
    m_promptLoop = &loop;
    m_promptResult = &block;

    m_promptBar->setPrompt(prompt);
    m_promptBar->show();
    updatePromptAddress();
    // Modality only takes effect when a window is shown.
    hide();
    setWindowModality(Qt::ApplicationModal);
    show();
    raise();
    activateWindow();
    if (SheetView* view = currentView())
        view->setFocus();

    // Blocks until endPrompt or the destructor quits the loop.
    loop.exec();

    // Destroyed during the loop: no member may be touched, so the result is returned as it stands.
    if (!self)
        return block;
    m_promptLoop = nullptr;
    m_promptResult = nullptr;
    m_promptBar->hide();
    // Modality changes only take effect through hide and show; a window that was hidden stays
    // hidden.
    const bool visible = isVisible();
    hide();
    setWindowModality(Qt::NonModal);
    if (visible)
        show();
    return block;
}

void WorkbookWindow::endPrompt(std::optional<Range> block)
{
    // Without a running prompt there is nothing to end. The result is stored before the loop
    // quits, so promptBlock returns it.
    if (!m_promptLoop)
        return;
    *m_promptResult = std::move(block);
    m_promptLoop->quit();
}

void WorkbookWindow::updatePromptAddress()
{
    // Skipped while applyTypedAddress moves the selection, so the typed text is not overwritten by
    // the address of what was selected.
    if (!m_promptLoop || m_applyingAddress)
        return;
    const SheetView* view = currentView();
    m_promptBar->showAddress(
        view ? BlockAddress{sheetName(m_tabs->currentIndex()), view->selectedAreas()}.toString()
             : QString());
}

int WorkbookWindow::worksheetNamed(const QString& name) const
{
    const QList<SheetInfo>& sheets = m_document->sheets();
    for (int i = 0; i < sheets.size(); ++i) {
        // Only worksheets match, case-insensitively: "sheet1" finds "Sheet1". Otherwise -1, which
        // sheetView turns into null.
        if (sheets.at(i).kind == SheetKind::Worksheet &&
            sheets.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

void WorkbookWindow::applyTypedAddress(const QString& address)
{
    const std::optional<BlockAddress> parsed = BlockAddress::parse(address);
    if (!parsed || parsed->areas.isEmpty()) {
        m_promptBar->showProblem(WindowText::NotABlock);
        return;
    }
    const int sheet =
        parsed->sheetName.isEmpty() ? m_tabs->currentIndex() : worksheetNamed(parsed->sheetName);
    SheetView* view = sheetView(sheet);
    if (!view) {
        m_promptBar->showProblem(parsed->sheetName.isEmpty() ? WindowText::NoWorksheet
                                                             : WindowText::NoSuchSheet);
        return;
    }
    // The typed text stays as typed: it may name cells beyond the rows the grid shows.
    m_applyingAddress = true;
    m_tabs->setCurrentIndex(sheet);
    view->selectAreas(parsed->areas);
    m_applyingAddress = false;
}

void WorkbookWindow::acceptPrompt()
{
    const std::optional<BlockAddress> parsed = BlockAddress::parse(m_promptBar->address());
    if (!parsed || parsed->areas.isEmpty()) {
        // The problem shown depends on whether the current tab is a worksheet at all.
        m_promptBar->showProblem(currentView() ? WindowText::NotABlock : WindowText::NoWorksheet);
        return;
    }
    const int sheet =
        parsed->sheetName.isEmpty() ? m_tabs->currentIndex() : worksheetNamed(parsed->sheetName);
    std::shared_ptr<BuiltinWorksheet> worksheet = m_workbook->worksheetAt(sheet);
    // A null worksheet is reported as no worksheet or no such sheet, depending on whether a name
    // was typed.
    if (!worksheet) {
        m_promptBar->showProblem(parsed->sheetName.isEmpty() ? WindowText::NoWorksheet
                                                             : WindowText::NoSuchSheet);
        return;
    }
    // Ends the loop with the block, which promptBlock then returns.
    endPrompt(Range(std::move(worksheet), parsed->areas));
}

} // namespace padwell::builtin
