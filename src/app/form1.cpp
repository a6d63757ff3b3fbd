#include "app/form1.h"

#include "app/filelistview.h"
#include "app/form1layout.h"
#include "app/samples/samplefiles.h"
#include "engine/changerun.h"
#include "filelist/addfiles.h"
#include "filelist/folderscan.h"
#include "ground/errorreport.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>

#include <algorithm>
#include <initializer_list>
#include <vector>

namespace padwell
{

namespace
{

// Every text the window shows.
namespace Form1Text
{
const QString ListTip = QStringLiteral(
    "Drag and drop files here. Double-click item to remove it. Move | line to right and out of "
    "window to reveal full names.");
const QString AddFiles = QStringLiteral("Add Excel Files");
const QString AddFolder = QStringLiteral("Add All Excel Files In Folder");
const QString ClearList = QStringLiteral("Clear List");
const QString LoadSamples = QStringLiteral("Load Sample/Example Files");
const QString StartChanging = QStringLiteral("Start Changing");
const QString Options = QStringLiteral("Options");
const QString ApplyChangesTo = QStringLiteral("Apply Changes To");
const QString AddLeading = QStringLiteral("Add Leading Zeros");
const QString AddEnding = QStringLiteral("Add Ending Zeros");
const QString RemoveLeading = QStringLiteral("Remove Leading Zeros");
const QString RemoveEnding = QStringLiteral("Remove Ending Zeros");
const QString EntireWorkbook = QStringLiteral("Entire workbook");
const QString ActiveSheet = QStringLiteral("Active sheet");
const QString CellBlock = QStringLiteral("Block of specific cells");
} // namespace Form1Text

// An option button is placed inside its frame, every other control inside the
// window's client area.
constexpr int ClientWidth = 8040;
constexpr int ClientHeight = 6165;

// The choice actions have no error report of their own; a setting that cannot be
// written is reported under the button's own location and the choice on screen stays.
QString choiceLocation(const QString& optionName)
{
    return QStringLiteral("in Brannock2021/08/31.Form1.") + optionName + QStringLiteral("_Click ");
}

QFont windowFont()
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(9);
    font.setBold(true);
    return font;
}

QFont pushButtonFont()
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(11.25);
    font.setBold(true);
    return font;
}

// The option buttons were laid out for a 13-pixel indicator with a 4-pixel gap before
// the caption; the style's wider defaults would cut the longer captions at their widths.
class OptionButtonStyle : public QProxyStyle
{
public:
    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override
    {
        switch (metric) {
        case PM_ExclusiveIndicatorWidth:
        case PM_ExclusiveIndicatorHeight:
            return 13;
        case PM_RadioButtonLabelSpacing:
            return 4;
        default:
            return QProxyStyle::pixelMetric(metric, option, widget);
        }
    }
};

// One style for every window's option buttons; the application owns it, so it
// outlives every widget that uses it.
QStyle* optionButtonStyle()
{
    static QPointer<OptionButtonStyle> style;
    if (!style) {
        style = new OptionButtonStyle;
        style->setParent(QCoreApplication::instance());
    }
    return style;
}

// Makes the window's controls where the window's design puts them, and keeps each one's
// tab index to set the tab order once every control exists.
class ControlBuilder
{
public:
    explicit ControlBuilder(QWidget* window) : m_window(window) {}

    void addTabStop(QWidget* widget, int tabIndex) { m_tabOrder.emplace_back(tabIndex, widget); }

    QPushButton* pushButton(const char* name, const QString& caption, Twips place, int tabIndex)
    {
        auto* button = new QPushButton(caption, m_window);
        button->setObjectName(QLatin1String(name));
        button->setGeometry(pixels(place));
        button->setFont(pushButtonFont());
        QPalette palette = button->palette();
        palette.setColor(QPalette::Button, Qt::white);
        button->setPalette(palette);
        button->setMouseTracking(true);
        button->setAttribute(Qt::WA_NoMousePropagation);
        button->installEventFilter(m_window);
        addTabStop(button, tabIndex);
        return button;
    }

    QGroupBox* frame(const char* name, const QString& caption, Twips place, int tabIndex)
    {
        auto* box = new QGroupBox(caption, m_window);
        box->setObjectName(QLatin1String(name));
        box->setGeometry(pixels(place));
        setBackground(box, Qt::white);
        box->setMouseTracking(true);
        box->setAttribute(Qt::WA_NoMousePropagation);
        box->installEventFilter(m_window);
        addTabStop(box, tabIndex);
        return box;
    }

    // An option button of a frame's exclusive group; its id is the value its click stores.
    QRadioButton* option(const char* name, QGroupBox* box, QButtonGroup* group, int value,
                         const QString& caption, Twips place, int tabIndex)
    {
        auto* button = new QRadioButton(caption, box);
        button->setObjectName(QLatin1String(name));
        button->setStyle(optionButtonStyle());
        button->setGeometry(pixels(place));
        setBackground(button, Qt::white);
        // Option buttons have no hover action, and a move over one is not a move over
        // its frame.
        button->setAttribute(Qt::WA_NoMousePropagation);
        group->addButton(button, value);
        addTabStop(button, tabIndex);
        return button;
    }

    // An option button takes its place in the order with its frame, so the keys reach
    // the frames one after the other, each at the position of its own tab index.
    void applyTabOrder(std::initializer_list<QGroupBox*> frames)
    {
        const auto tabPlace = [&](const std::pair<int, QWidget*>& entry) {
            for (QGroupBox* box : frames) {
                if (entry.second->parentWidget() == box) {
                    const auto frameEntry =
                        std::find_if(m_tabOrder.begin(), m_tabOrder.end(),
                                     [&](const auto& e) { return e.second == box; });
                    return std::pair(frameEntry->first, entry.first);
                }
            }
            return std::pair(entry.first, -1);
        };
        std::sort(m_tabOrder.begin(), m_tabOrder.end(),
                  [&](const auto& a, const auto& b) { return tabPlace(a) < tabPlace(b); });
        QWidget* previous = nullptr;
        for (const auto& [tabIndex, widget] : m_tabOrder) {
            if (widget->focusPolicy() == Qt::NoFocus)
                continue;
            if (previous)
                QWidget::setTabOrder(previous, widget);
            previous = widget;
        }
    }

private:
    QWidget* m_window;
    std::vector<std::pair<int, QWidget*>> m_tabOrder;
};

} // namespace

Form1::Form1(Form1Services services, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      m_services(std::move(services))
{
    setObjectName(QStringLiteral("Form1"));
    setFixedSize(pixels(ClientWidth), pixels(ClientHeight));
    setFont(windowFont());
    setBackground(this, Qt::white);
    setMouseTracking(true);
    buildControls();
    connectActions();

    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

Form1::~Form1() = default;

// Closing the window ends the program's own work at once. A folder scan may be
// running: it let the window system run, and the close arrived there.
void Form1::closeEvent(QCloseEvent* event)
{
    m_list.close();
    QWidget::closeEvent(event);
}

void Form1::buildControls()
{
    ControlBuilder controls(this);
    m_listView = new FileListView(m_list, *this, m_services.dialogs, this);
    m_listView->setObjectName(QStringLiteral("ListView1"));
    m_listView->setGeometry(pixels(Twips{120, 120, 7800, 2445}));
    m_listView->setToolTip(Form1Text::ListTip);
    // Side-file names are the program folder followed by "/name" (see programfolder.h).
    m_listView->setDragPointerFile(m_services.programFolder + QStringLiteral("/drag.ico"));
    controls.addTabStop(m_listView, 0);

    m_pushButton1 =
        controls.pushButton("PushButton1", Form1Text::AddFiles, {120, 2660, 3840, 405}, 10);
    m_pushButton5 =
        controls.pushButton("PushButton5", Form1Text::AddFolder, {4080, 2660, 3840, 405}, 11);
    m_pushButton7 =
        controls.pushButton("PushButton7", Form1Text::ClearList, {120, 3170, 3840, 405}, 12);
    m_pushButton3 =
        controls.pushButton("PushButton3", Form1Text::LoadSamples, {4080, 3170, 3840, 405}, 14);
    m_frame1 = controls.frame("Frame1", Form1Text::Options, {120, 3645, 7800, 1065}, 1);
    m_frame2 = controls.frame("Frame2", Form1Text::ApplyChangesTo, {120, 4785, 7800, 735}, 4);
    m_pushButton2 =
        controls.pushButton("PushButton2", Form1Text::StartChanging, {120, 5640, 7800, 405}, 13);

    // Each frame is one exclusive group.
    m_operationGroup = new QButtonGroup(this);
    m_scopeGroup = new QButtonGroup(this);
    controls
        .option("Option1", m_frame1, m_operationGroup, 1, Form1Text::AddLeading,
                {240, 300, 1965, 255}, 2)
        ->setChecked(true);
    controls.option("Option2", m_frame1, m_operationGroup, 2, Form1Text::AddEnding,
                    {2790, 300, 1965, 255}, 3);
    controls.option("Option7", m_frame1, m_operationGroup, 3, Form1Text::RemoveLeading,
                    {240, 650, 2280, 255}, 9);
    controls.option("Option6", m_frame1, m_operationGroup, 4, Form1Text::RemoveEnding,
                    {2790, 650, 2145, 255}, 8);
    controls
        .option("Option3", m_frame2, m_scopeGroup, 1, Form1Text::EntireWorkbook,
                {240, 300, 1860, 255}, 7)
        ->setChecked(true);
    controls.option("Option4", m_frame2, m_scopeGroup, 2, Form1Text::ActiveSheet,
                    {2160, 300, 1545, 255}, 6);
    controls.option("Option5", m_frame2, m_scopeGroup, 3, Form1Text::CellBlock,
                    {3840, 300, 2175, 255}, 5);

    controls.applyTabOrder({m_frame1, m_frame2});
    m_listView->setFocus();
    followCheckedOption(m_operationGroup);
    followCheckedOption(m_scopeGroup);
}

// A group of option buttons is one stop for Tab, at its selected button, as on the
// platforms the window imitates; the arrow keys move within the group and choose as
// they go. The other buttons still take the focus when clicked.
void Form1::followCheckedOption(QButtonGroup* group)
{
    const auto update = [group] {
        const QList<QAbstractButton*> buttons = group->buttons();
        QAbstractButton* stop = group->checkedButton() ? group->checkedButton() : buttons.value(0);
        for (QAbstractButton* button : buttons)
            button->setFocusPolicy(button == stop ? Qt::StrongFocus : Qt::ClickFocus);
    };
    update();
    connect(group, &QButtonGroup::buttonToggled, this, update);
}

void Form1::connectActions()
{
    connect(m_pushButton1, &QPushButton::clicked, this, &Form1::PushButton1_Click);
    connect(m_pushButton2, &QPushButton::clicked, this, &Form1::PushButton2_Click);
    connect(m_pushButton3, &QPushButton::clicked, this, &Form1::PushButton3_Click);
    connect(m_pushButton5, &QPushButton::clicked, this, &Form1::PushButton5_Click);
    connect(m_pushButton7, &QPushButton::clicked, this, &Form1::PushButton7_Click);

    // Only a click stores a choice: start-up selecting a button stores nothing.
    connect(m_operationGroup, &QButtonGroup::idClicked, this, [this](int value) {
        writeChoice(SettingKey::Option, value,
                    choiceLocation(m_operationGroup->button(value)->objectName()));
    });
    connect(m_scopeGroup, &QButtonGroup::idClicked, this, [this](int value) {
        writeChoice(SettingKey::Type, value,
                    choiceLocation(m_scopeGroup->button(value)->objectName()));
    });
}

void Form1::writeChoice(SettingKey key, int value, const QString& location)
{
    ErrorTrap trap(m_services.dialogs, location);
    trap.step(100, [&] { m_services.settings.write(key, QString::number(value)); });
}

std::optional<ZeroOperation> Form1::selectedOperation() const
{
    switch (m_operationGroup->checkedId()) {
    case 1:
        return ZeroOperation::AddLeading;
    case 2:
        return ZeroOperation::AddEnding;
    case 3:
        return ZeroOperation::RemoveLeading;
    case 4:
        return ZeroOperation::RemoveEnding;
    }
    return std::nullopt;
}

std::optional<ChangeScope> Form1::selectedScope() const
{
    switch (m_scopeGroup->checkedId()) {
    case 1:
        return ChangeScope::EntireWorkbook;
    case 2:
        return ChangeScope::ActiveSheet;
    case 3:
        return ChangeScope::CellBlock;
    }
    return std::nullopt;
}

QCursor Form1::customCursor() const
{
    return m_handCursor.value_or(QCursor(Qt::PointingHandCursor));
}

void Form1::setMousePointer(MousePointer pointer)
{
    m_pointer = pointer;
    switch (pointer) {
    case MousePointer::Default:
        unsetCursor();
        break;
    case MousePointer::Busy:
        setCursor(Qt::WaitCursor);
        break;
    case MousePointer::Custom:
        setCursor(customCursor());
        break;
    }
}

// The hover rule: every move over a push button shows the custom pointer, every move
// over the window's own surface, a frame or the list the default one; a running long
// operation keeps its busy pointer.
void Form1::hover(MousePointer surfacePointer)
{
    if (!isBusy())
        setMousePointer(surfacePointer);
}

void Form1::mouseMoveEvent(QMouseEvent* event)
{
    hover(MousePointer::Default);
    QWidget::mouseMoveEvent(event);
}

bool Form1::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseMove) {
        if (qobject_cast<QPushButton*>(watched))
            hover(MousePointer::Custom);
        else if (qobject_cast<QGroupBox*>(watched))
            hover(MousePointer::Default);
    }
    return QWidget::eventFilter(watched, event);
}

void Form1::PushButton1_Click()
{
    AddExcelFiles(m_list, m_services.dialogs);
}

void Form1::PushButton2_Click()
{
    ChangeRun(m_list.rows(), selectedOperation(), selectedScope(), m_services.dialogs,
              m_services.server, *this);
}

void Form1::PushButton3_Click()
{
    ErrorTrap trap(m_services.dialogs, Location::LoadSamples);
    trap.step(100, [&] {
        LoadSampleFiles(m_list, m_services.settings, m_services.dialogs, m_services.programFolder);
    });
}

void Form1::PushButton5_Click()
{
    AddAllFilesInFolder(m_list, m_services.dialogs, m_services.settings, *this);
}

void Form1::PushButton7_Click()
{
    ErrorTrap trap(m_services.dialogs, Location::ClearList);
    trap.step(100, [&] {
        if (!isBusy())
            m_list.clear();
    });
}

} // namespace padwell
