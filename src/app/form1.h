#pragma once

#include "engine/automation.h"
#include "engine/zerotransforms.h"
#include "filelist/filelist.h"
#include "ground/dialogs.h"
#include "ground/mousepointer.h"
#include "ground/settings.h"

#include <QCursor>
#include <QString>
#include <QWidget>

#include <optional>

class QButtonGroup;
class QGroupBox;
class QPushButton;
class QRadioButton;

namespace padwell
{

class FileListView;

// What the main window works with; the program hands it the real ones, tests their
// doubles and a folder of their own.
struct Form1Services {
    Dialogs& dialogs;
    Settings& settings;
    AutomationServer& server;
    QString programFolder;
};

// The program's one working window: the file list, the operation and scope choices,
// and the five buttons that start every action. It also owns the window's pointer,
// which tells every action whether a long operation is running.
class Form1 : public QWidget, public PointerHost
{
    Q_OBJECT
public:
    explicit Form1(Form1Services services, QWidget* parent = nullptr);
    ~Form1() override;

    // Prepares the window before it is first shown. False when the program must end
    // at once, without showing the window: no spreadsheet instance can be created.
    bool Form_Load();

    MousePointer mousePointer() const override { return m_pointer; }
    void setMousePointer(MousePointer pointer) override;

    FileList& fileList() { return m_list; }
    FileListView& listView() { return *m_listView; }

    // The operation and the scope of the selected option buttons.
    std::optional<ZeroOperation> selectedOperation() const;
    std::optional<ChangeScope> selectedScope() const;

    // The cursor the custom pointer shows: the hand cursor loaded at start-up, or Qt's
    // pointing hand when none was loaded.
    QCursor customCursor() const;

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void connectActions();
    void followCheckedOption(QButtonGroup* group);
    void hover(MousePointer surfacePointer);
    void writeChoice(SettingKey key, int value, const QString& location);

    void ApplySkin();
    void PushButton1_Click();
    void PushButton2_Click();
    void PushButton3_Click();
    void PushButton5_Click();
    void PushButton7_Click();

    Form1Services m_services;
    FileList m_list;
    FileListView* m_listView = nullptr;
    QPushButton* m_pushButton1 = nullptr;
    QPushButton* m_pushButton2 = nullptr;
    QPushButton* m_pushButton3 = nullptr;
    QPushButton* m_pushButton5 = nullptr;
    QPushButton* m_pushButton7 = nullptr;
    QGroupBox* m_frame1 = nullptr;
    QGroupBox* m_frame2 = nullptr;
    // Option buttons by their setting value: operation 1..4, scope 1..3.
    QButtonGroup* m_operationGroup = nullptr;
    QButtonGroup* m_scopeGroup = nullptr;

    MousePointer m_pointer = MousePointer::Default;
    std::optional<QCursor> m_handCursor;
};

} // namespace padwell
