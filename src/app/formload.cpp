// Start-up of the main window: everything that happens before it is first shown.

#include "app/form1.h"

#include "app/cursorfile.h"
#include "app/filelistview.h"
#include "app/form1layout.h"
#include "app/programfolder.h"
#include "app/samples/samplefiles.h"
#include "engine/instance.h"
#include "ground/applicationtitle.h"
#include "ground/errorreport.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QRadioButton>

// Qt resources compiled into a static library must be registered by name, from the
// global namespace.
static void registerProgramResources()
{
    Q_INIT_RESOURCE(padwell);
}

namespace padwell
{

namespace
{

const QString ListColumn = QStringLiteral("Excel File(s)");
constexpr int ListColumnTwips = 7000;

QIcon programIcon()
{
    registerProgramResources();
    QIcon icon;
    for (int size : {16, 32, 48, 256})
        icon.addFile(QStringLiteral(":/padwell/padwell-%1.png").arg(size), QSize(size, size));
    return icon;
}

} // namespace

bool Form1::Form_Load()
{
    ErrorTrap trap(m_services.dialogs, Location::FormLoad);
    Settings& settings = m_services.settings;
    const QString& folder = m_services.programFolder;

    trap.step(102, [&] { ApplySkin(); });

    const QString handCursorFile = folder + QStringLiteral("/HAND-M.CUR");
    if (trap.test(104, [&] { return PathExists(handCursorFile); }))
        trap.step(106, [&] { m_handCursor = LoadCursorFile(handCursorFile); });

    if (trap.test(108, [&] { return settings.read(SettingKey::Snapshot, {}).isEmpty(); }))
        trap.step(108, [&] { RecordSampleFiles(settings, folder); });

    trap.step(126, [&] { setWindowTitle(QString::fromUtf16(ProductName)); });
    trap.step(126, [&] { setWindowIcon(programIcon()); });
    trap.step(126, [&] { SetApplicationTitle(); });

    trap.step(128, [&] { m_list.setHeaderData(0, Qt::Horizontal, ListColumn, Qt::DisplayRole); });
    trap.step(130, [&] { m_listView->header()->resizeSection(0, pixels(ListColumnTwips)); });

    // The stored number is read afresh for every comparison. A value that is not a
    // number fails the first test, which then counts as met.
    const auto stored = [&settings](SettingKey key, int number) {
        return [&settings, key, number] { return settings.readNumber(key, 1) == number; };
    };
    const auto select = [](QButtonGroup* group, int value) {
        return [group, value] { group->button(value)->setChecked(true); };
    };
    if (trap.test(132, stored(SettingKey::Option, 1)))
        trap.step(134, select(m_operationGroup, 1));
    else if (trap.test(136, stored(SettingKey::Option, 2)))
        trap.step(138, select(m_operationGroup, 2));
    else if (trap.test(140, stored(SettingKey::Option, 3)))
        trap.step(142, select(m_operationGroup, 3));
    else if (trap.test(144, stored(SettingKey::Option, 4)))
        trap.step(146, select(m_operationGroup, 4));

    if (trap.test(148, stored(SettingKey::Type, 1)))
        trap.step(150, select(m_scopeGroup, 1));
    else if (trap.test(152, stored(SettingKey::Type, 2)))
        trap.step(154, select(m_scopeGroup, 2));
    else if (trap.test(156, stored(SettingKey::Type, 3)))
        trap.step(158, select(m_scopeGroup, 3));

    bool installed = true;
    trap.step(160, [&] { installed = ProbeExcelInstalled(m_services.server, m_services.dialogs); });
    return installed;
}

// A skin file beside the program turns the window, its frames and its option buttons
// to the desktop's button-face colour. There is no skin engine to hand the file to, so
// that is all the skin does.
void Form1::ApplySkin()
{
    // Only a normal file counts: hidden ones are not listed.
    const QFileInfo skinFile(m_services.programFolder + QStringLiteral("/x/o.cjs"));
    if (QDir(skinFile.path()).entryList({skinFile.fileName()}, QDir::Files).isEmpty())
        return;

    const QColor buttonFace = QGuiApplication::palette().color(QPalette::Button);
    setBackground(this, buttonFace);
    for (QWidget* control : findChildren<QWidget*>()) {
        if (qobject_cast<QRadioButton*>(control) || qobject_cast<QCheckBox*>(control) ||
            qobject_cast<QGroupBox*>(control) || qobject_cast<QLabel*>(control))
            setBackground(control, buttonFace);
    }
}

} // namespace padwell
