#pragma once

#include "engine/automation.h"
#include "workbookwindow/changeindex.h"

#include <QList>
#include <QMainWindow>

#include <memory>
#include <optional>

class QAction;
class QEventLoop;
class QTabWidget;

namespace padwell::builtin
{

class BlockPromptBar;
class BuiltinWorkbook;
class ChangePanel;
class SheetView;
class WindowDialogs;
class WorkbookDocument;

// The window of one workbook opened by the built-in engine: the place where the user
// checks the run's change, reverts what is wrong and saves. It shares the workbook
// with the engine and keeps it after the engine lets go, so it stays open after the
// run and belongs to the user; it deletes itself when closed.
class WorkbookWindow : public QMainWindow
{
    Q_OBJECT
public:
    WorkbookWindow(std::shared_ptr<BuiltinWorkbook> workbook,
                   std::shared_ptr<WindowDialogs> dialogs);
    ~WorkbookWindow() override;

    const std::shared_ptr<BuiltinWorkbook>& workbook() const { return m_workbook; }

    // The workbook changed behind the window (the run wrote to it): show it anew.
    void refresh();

    // The block prompt: a bar over the grid until the user presses OK or Cancel or
    // closes the window. Blocks, and keeps every other window of the program from
    // taking input meanwhile. OK gives the selected areas of the sheet shown.
    std::optional<Range> promptBlock(const QString& prompt);
    bool isPrompting() const { return m_promptLoop != nullptr; }

    // False when nothing was saved (failure shown, or Save As cancelled).
    bool save();
    bool saveAs();
    // Every workbook window of the program: saves each unsaved workbook (a failure is
    // shown and the others are still saved); closes each, with one question about the
    // unsaved ones first. A window whose save fails stays open.
    static void saveAll();
    void closeAll();

    void goToNextChange();
    void goToPreviousChange();
    void revertCurrentChange();
    void revertAllChanges();

    QTabWidget* sheetTabs() const { return m_tabs; }
    // The grid of sheet `sheetIndex`; null for chart and dialog sheets.
    SheetView* sheetView(int sheetIndex) const;
    SheetView* currentView() const;
    ChangePanel* changePanel() const { return m_panel; }
    BlockPromptBar* promptBar() const { return m_promptBar; }
    qsizetype changeCount() const { return m_changes.count(); }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenus();
    void buildSheets();
    void showChangeState();
    void updateTitle();
    QString workbookName() const;
    // The windows in the order they opened; titles tell apart same-named files.
    static QList<WorkbookWindow*>& openWindows();
    static void updateAllTitles();
    void updateCurrentCell();
    void updatePromptAddress();
    void applyTypedAddress(const QString& address);
    void acceptPrompt();
    void endPrompt(std::optional<Range> block);
    void goToChange(qsizetype k);
    ChangeIndex::Position currentPosition() const;
    int worksheetNamed(const QString& name) const;
    QString sheetName(int sheetIndex) const;

    std::shared_ptr<BuiltinWorkbook> m_workbook;
    std::shared_ptr<WorkbookDocument> m_document;
    std::shared_ptr<WindowDialogs> m_dialogs;
    QTabWidget* m_tabs = nullptr;
    QList<SheetView*> m_views; // per sheet index; null where the sheet is no worksheet
    ChangePanel* m_panel = nullptr;
    BlockPromptBar* m_promptBar = nullptr;
    ChangeIndex m_changes;
    QAction* m_previous = nullptr;
    QAction* m_next = nullptr;
    QAction* m_revertThis = nullptr;
    QAction* m_revertAll = nullptr;
    QEventLoop* m_promptLoop = nullptr;
    bool m_closeAnswered = false; // Close All asked about this window's changes already
    std::optional<Range>* m_promptResult = nullptr;
    bool m_applyingAddress = false;
};

} // namespace padwell::builtin
