/*
 * Checks Form1's window: where each control sits, its caption and tip, the fixed white window,
 * fonts, tab order through the two option frames, the setting each option writes, the mouse
 * pointer's hover rule, the buttons that fill the list, and a Start Changing run. Every test gets
 * a new fixture from init without the form being shown; each test calls shown() itself, which lets
 * a test prepare files in the program folder before the form's first start. Dialog answers,
 * inputs, file and folder choices are queued on the fixture before the click that uses them, and
 * tests check the dialogs that were shown afterwards. Workbooks for a run are placed in the
 * fixture's server under their path before the path is added to the list.
 */
#include "formfixture.h"

#include "app/filelistview.h"
#include "app/samples/samplefiles.h"
#include "engine/changerun.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>

using namespace padwell;
using namespace padwell::test;

class TstForm1 : public QObject
{
    Q_OBJECT
private slots:
    // The form is not shown here, so tests can set up the program folder before its first start.
    void init() { f = std::make_unique<FormFixture>(); }
    void cleanup() { f.reset(); }

    void controlPlacement_data();
    void controlPlacement();
    void windowIsFixedAndWhite();
    void fonts();
    void tabOrderFollowsTabIndex_data();
    void tabOrderFollowsTabIndex();
    void tabLandsOnTheSelectedOption_data();
    void tabLandsOnTheSelectedOption();
    void choiceWritesItsValueOnly_data();
    void choiceWritesItsValueOnly();
    void choiceChangesNothingInTheOtherGroup();
    void hoverRule_data();
    void hoverRule();
    void customPointerWithoutCursorFile();
    void addExcelFilesAppendsTheChosenFiles();
    void addAllFilesInFolderAppendsWhatTheScanFinds();
    void loadSamplesAppendsTheRecordedSamples();
    void startChangingRunsTheSelectedOperationAndScope();

private:
    // New for every test function and data row, and destroyed in cleanup, so no settings or rows
    // leak between cases.
    std::unique_ptr<FormFixture> f;
};

void TstForm1::controlPlacement_data()
{
    // Each row names a control, its parent's object name, its geometry in the parent's coordinates
    // and its caption.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("caption");

    // Pixels: the layout's twips divided by 15; option buttons inside their frame.
    QTest::newRow("ListView1") << "ListView1"
                               << "Form1" << QRect(8, 8, 520, 163) << "";
    QTest::newRow("PushButton1") << "PushButton1"
                                 << "Form1" << QRect(8, 177, 256, 27) << "Add Excel Files";
    QTest::newRow("PushButton5") << "PushButton5"
                                 << "Form1" << QRect(272, 177, 256, 27)
                                 << "Add All Excel Files In Folder";
    QTest::newRow("PushButton7") << "PushButton7"
                                 << "Form1" << QRect(8, 211, 256, 27) << "Clear List";
    QTest::newRow("PushButton3") << "PushButton3"
                                 << "Form1" << QRect(272, 211, 256, 27)
                                 << "Load Sample/Example Files";
    QTest::newRow("Frame1") << "Frame1"
                            << "Form1" << QRect(8, 243, 520, 71) << "Options";
    QTest::newRow("Frame2") << "Frame2"
                            << "Form1" << QRect(8, 319, 520, 49) << "Apply Changes To";
    QTest::newRow("PushButton2") << "PushButton2"
                                 << "Form1" << QRect(8, 376, 520, 27) << "Start Changing";
    // Option buttons sit inside a frame, so their rectangles count from the frame's corner, not
    // the window's.
    QTest::newRow("Option1") << "Option1"
                             << "Frame1" << QRect(16, 20, 131, 17) << "Add Leading Zeros";
    QTest::newRow("Option2") << "Option2"
                             << "Frame1" << QRect(186, 20, 131, 17) << "Add Ending Zeros";
    QTest::newRow("Option7") << "Option7"
                             << "Frame1" << QRect(16, 43, 152, 17) << "Remove Leading Zeros";
    QTest::newRow("Option6") << "Option6"
                             << "Frame1" << QRect(186, 43, 143, 17) << "Remove Ending Zeros";
    QTest::newRow("Option3") << "Option3"
                             << "Frame2" << QRect(16, 20, 124, 17) << "Entire workbook";
    QTest::newRow("Option4") << "Option4"
                             << "Frame2" << QRect(144, 20, 103, 17) << "Active sheet";
    QTest::newRow("Option5") << "Option5"
                             << "Frame2" << QRect(256, 20, 145, 17) << "Block of specific cells";
}

void TstForm1::controlPlacement()
{
    QFETCH(QString, name);
    QFETCH(QString, parent);
    QFETCH(QRect, geometry);
    QFETCH(QString, caption);

    f->shown();
    QWidget* control = f->control(name);
    QCOMPARE(control->parentWidget()->objectName(), parent);
    QCOMPARE(control->geometry(), geometry);
    // Buttons are checked by text and frames by title; the list has neither, so its empty caption
    // is not checked.
    if (auto* button = qobject_cast<QAbstractButton*>(control))
        QCOMPARE(button->text(), caption);
    else if (auto* frame = qobject_cast<QGroupBox*>(control))
        QCOMPARE(frame->title(), caption);
    // Only the list has a tip.
    if (name == QLatin1String("ListView1"))
        QCOMPARE(control->toolTip(),
                 QStringLiteral("Drag and drop files here. Double-click item to remove it. Move | "
                                "line to right and out of window to reveal full names."));
    else
        QVERIFY(control->toolTip().isEmpty());
}

void TstForm1::windowIsFixedAndWhite()
{
    Form1& form = f->shown();
    QCOMPARE(form.objectName(), QStringLiteral("Form1"));
    // Equal minimum, maximum and current sizes keep the window from being resized.
    QCOMPARE(form.size(), QSize(536, 411));
    QCOMPARE(form.minimumSize(), QSize(536, 411));
    QCOMPARE(form.maximumSize(), QSize(536, 411));
    // Maximize is removed while minimize and close stay.
    QVERIFY(!(form.windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(form.windowFlags() & Qt::WindowMinimizeButtonHint);
    QVERIFY(form.windowFlags() & Qt::WindowCloseButtonHint);
    for (const char* name : {"Form1", "Frame1", "Frame2", "Option1", "Option5"}) {
        // The form is not one of its own controls, so it is picked directly rather than looked up
        // by name.
        QWidget* w = QString::fromLatin1(name) == QLatin1String("Form1") ? &form : f->control(name);
        QCOMPARE(w->palette().color(QPalette::Window), QColor(Qt::white));
        // The white Window colour only paints when the widget fills its own background, so both
        // are checked.
        QVERIFY(w->autoFillBackground());
    }
    // Only the Start Changing button is checked for a white button colour.
    QCOMPARE(f->control("PushButton2")->palette().color(QPalette::Button), QColor(Qt::white));
    // The list holds the focus when the form first shows.
    QCOMPARE(form.focusWidget(), f->control("ListView1"));
}

void TstForm1::fonts()
{
    Form1& form = f->shown();
    // The form, a frame, an option button and the list all share 9-point bold Arial.
    for (QWidget* w : {static_cast<QWidget*>(&form), f->control("Frame1"), f->control("Option7"),
                       f->control("ListView1")}) {
        QCOMPARE(w->font().family(), QStringLiteral("Arial"));
        QCOMPARE(w->font().pointSizeF(), 9.0);
        QVERIFY(w->font().bold());
    }
    // All five push buttons use 11.25-point bold Arial instead.
    for (const char* name :
         {"PushButton1", "PushButton2", "PushButton3", "PushButton5", "PushButton7"}) {
        const QFont font = f->control(name)->font();
        QCOMPARE(font.family(), QStringLiteral("Arial"));
        QCOMPARE(font.pointSizeF(), 11.25);
        QVERIFY(font.bold());
    }
}

void TstForm1::tabOrderFollowsTabIndex_data()
{
    // Each row chooses which operation and which scope button is checked before the focus chain is
    // walked.
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("scope");

    QTest::newRow("layout's choice") << "Option1"
                                     << "Option3";
    QTest::newRow("last operation, last scope") << "Option6"
                                                << "Option5";
    QTest::newRow("middle ones") << "Option7"
                                 << "Option4";
}

// Each frame is one stop, at its selected button, in the frames' order.
void TstForm1::tabOrderFollowsTabIndex()
{
    QFETCH(QString, operation);
    QFETCH(QString, scope);

    f->shown();
    f->control<QRadioButton>(operation)->setChecked(true);
    f->control<QRadioButton>(scope)->setChecked(true);
    QStringList order;
    QWidget* w = f->control("ListView1");
    // Walks once round the focus chain from the list, keeping every widget that takes Tab focus;
    // the 40-entry cap stops the walk on a chain that never returns to the list.
    do {
        if (w->focusPolicy() & Qt::TabFocus)
            order.append(w->objectName());
        w = w->nextInFocusChain();
    } while (w != f->control("ListView1") && order.size() < 40);
    const QStringList expected{"ListView1",   operation,     scope,         "PushButton1",
                               "PushButton5", "PushButton7", "PushButton2", "PushButton3"};
    // The filter drops frames and any other widgets, but keeps every option name, so an unchecked
    // option with Tab focus would show up and fail the comparison.
    QCOMPARE(order.filter(QRegularExpression("^(ListView|Option|PushButton)")), expected);
}

void TstForm1::tabLandsOnTheSelectedOption_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("scope");

    QTest::newRow("layout's choice") << "Option1"
                                     << "Option3";
    QTest::newRow("Add Ending, Active sheet") << "Option2"
                                              << "Option4";
    QTest::newRow("Remove Leading, Entire workbook") << "Option7"
                                                     << "Option3";
}

// Tab from the list reaches the chosen operation, then the chosen scope; Space there
// keeps the choice, in its own frame only.
void TstForm1::tabLandsOnTheSelectedOption()
{
    QFETCH(QString, operation);
    QFETCH(QString, scope);

    Form1& form = f->shown();
    f->control<QRadioButton>(operation)->setChecked(true);
    f->control<QRadioButton>(scope)->setChecked(true);
    // Activating the window makes key events from the focus widget behave as in a real active
    // window.
    form.activateWindow();
    f->control("ListView1")->setFocus(Qt::OtherFocusReason);

    // Keys go to whichever widget holds the focus at that moment, so each Tab is sent to where the
    // previous step left it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), f->control(operation));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    // Space on the chosen operation keeps it checked.
    QVERIFY(f->control<QRadioButton>(operation)->isChecked());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), f->control(scope));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QVERIFY(f->control<QRadioButton>(scope)->isChecked());
    // Space on the scope leaves the chosen operation checked too.
    QVERIFY(f->control<QRadioButton>(operation)->isChecked());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    // After the two option stops, Tab goes on to the first push button.
    QCOMPARE(QApplication::focusWidget(), f->control("PushButton1"));
}

void TstForm1::choiceWritesItsValueOnly_data()
{
    // key is the setting the option's group writes, otherKey the other group's, and value the text
    // written.
    QTest::addColumn<QString>("option");
    QTest::addColumn<SettingKey>("key");
    QTest::addColumn<SettingKey>("otherKey");
    QTest::addColumn<QString>("value");

    QTest::newRow("Option1") << "Option1" << SettingKey::Option << SettingKey::Type << "1";
    QTest::newRow("Option2") << "Option2" << SettingKey::Option << SettingKey::Type << "2";
    // The stored value does not follow the number in the button's name: Option7 writes 3 and
    // Option6 writes 4.
    QTest::newRow("Option7 is 3") << "Option7" << SettingKey::Option << SettingKey::Type << "3";
    QTest::newRow("Option6 is 4") << "Option6" << SettingKey::Option << SettingKey::Type << "4";
    QTest::newRow("Option3") << "Option3" << SettingKey::Type << SettingKey::Option << "1";
    QTest::newRow("Option4") << "Option4" << SettingKey::Type << SettingKey::Option << "2";
    QTest::newRow("Option5") << "Option5" << SettingKey::Type << SettingKey::Option << "3";
}

void TstForm1::choiceWritesItsValueOnly()
{
    QFETCH(QString, option);
    QFETCH(SettingKey, key);
    QFETCH(SettingKey, otherKey);
    QFETCH(QString, value);

    f->shown();
    // On a new fixture the key has no stored value until a button is clicked, and showing the form
    // does not write it.
    QVERIFY(!f->stored(key));
    auto* button = f->control<QRadioButton>(option);
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(button->isChecked());
    QCOMPARE(f->storedValue(key), value);
    // A click writes only its own group's key; extension and last-folder settings stay unwritten.
    QVERIFY(!f->stored(otherKey));
    QVERIFY(!f->stored(SettingKey::Extension));
    QVERIFY(!f->stored(SettingKey::LastFolder));

    // A second click on the chosen button writes again: overwrite the store to see it.
    f->settings.write(key, QStringLiteral("changed elsewhere"));
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(f->storedValue(key), value);
    // Writing a choice never shows a dialog.
    QVERIFY(f->dialogs.shown.isEmpty());
}

void TstForm1::choiceChangesNothingInTheOtherGroup()
{
    Form1& form = f->shown();
    // Each frame is its own group: checking Option5 and then Option6 leaves both checked.
    QTest::mouseClick(f->control("Option5"), Qt::LeftButton);
    QTest::mouseClick(f->control("Option6"), Qt::LeftButton);
    QVERIFY(f->control<QRadioButton>("Option5")->isChecked());
    QVERIFY(!f->control<QRadioButton>("Option3")->isChecked());
    QVERIFY(!f->control<QRadioButton>("Option1")->isChecked());
    // selectedOperation and selectedScope read the checked buttons: Option6 is RemoveEnding and
    // Option5 CellBlock.
    QCOMPARE(form.selectedOperation(), ZeroOperation::RemoveEnding);
    QCOMPARE(form.selectedScope(), ChangeScope::CellBlock);
    // A new operation unchecks the previous operation only; the scope stays on Option5.
    QTest::mouseClick(f->control("Option7"), Qt::LeftButton);
    QCOMPARE(form.selectedOperation(), ZeroOperation::RemoveLeading);
    QVERIFY(!f->control<QRadioButton>("Option6")->isChecked());
    QVERIFY(f->control<QRadioButton>("Option5")->isChecked());
}

void TstForm1::hoverRule_data()
{
    QTest::addColumn<QString>("surface"); // a control name, or Form1 for the bare window
    // before is the pointer set first and after the one expected once the mouse has moved over the
    // surface.
    QTest::addColumn<MousePointer>("before");
    QTest::addColumn<MousePointer>("after");

    // Over push buttons the pointer goes from Default to Custom.
    QTest::newRow("push button") << "PushButton7" << MousePointer::Default << MousePointer::Custom;
    QTest::newRow("start button") << "PushButton2" << MousePointer::Default << MousePointer::Custom;
    // Over the bare window, a frame or the list it goes back from Custom to Default.
    QTest::newRow("window surface") << "Form1" << MousePointer::Custom << MousePointer::Default;
    QTest::newRow("frame") << "Frame1" << MousePointer::Custom << MousePointer::Default;
    QTest::newRow("list") << "ListView1" << MousePointer::Custom << MousePointer::Default;
    // Option buttons leave the pointer as it is.
    QTest::newRow("option button has no hover")
        << "Option1" << MousePointer::Custom << MousePointer::Custom;
    // A busy pointer is never changed by hovering, over any surface.
    QTest::newRow("busy over button") << "PushButton1" << MousePointer::Busy << MousePointer::Busy;
    QTest::newRow("busy over window") << "Form1" << MousePointer::Busy << MousePointer::Busy;
    QTest::newRow("busy over frame") << "Frame2" << MousePointer::Busy << MousePointer::Busy;
    QTest::newRow("busy over list") << "ListView1" << MousePointer::Busy << MousePointer::Busy;
}

// Moves the pointer through the window system, so the move reaches whatever widget
// lies under it, as a real one does.
void TstForm1::hoverRule()
{
    QFETCH(QString, surface);
    QFETCH(MousePointer, before);
    QFETCH(MousePointer, after);

    Form1& form = f->shown();
    QPoint point(4, 4); // the window's margin, outside every control
    if (surface != QLatin1String("Form1")) {
        QWidget* control = f->control(surface);
        // A frame's own area: its left border strip, beside its option buttons.
        const QPoint inside = surface.startsWith(QLatin1String("Frame"))
                                  ? QPoint(5, control->height() - 5)
                                  : control->rect().center();
        point = control->mapTo(&form, inside);
    }
    form.setMousePointer(before);
    // The second move, one pixel on, gives the widget under the point a move after the one that
    // brought the pointer onto it.
    QTest::mouseMove(form.windowHandle(), point);
    QTest::mouseMove(form.windowHandle(), point + QPoint(1, 0));
    QCOMPARE(form.mousePointer(), after);
    if (after == MousePointer::Busy)
        QCOMPARE(form.cursor().shape(), Qt::WaitCursor);
}

void TstForm1::customPointerWithoutCursorFile()
{
    Form1& form = f->shown();
    form.setMousePointer(MousePointer::Custom);
    // With no cursor file in the program folder, Custom shows Qt's pointing hand; Default shows
    // the arrow.
    QCOMPARE(form.cursor().shape(), Qt::PointingHandCursor);
    form.setMousePointer(MousePointer::Default);
    QCOMPARE(form.cursor().shape(), Qt::ArrowCursor);
}

void TstForm1::addExcelFilesAppendsTheChosenFiles()
{
    Form1& form = f->shown();
    // The queued file choice is what PushButton1's dialog returns, and both paths are appended in
    // the order given.
    f->dialogs.files.enqueue({QStringLiteral("/books/a.xlsx"), QStringLiteral("/books/b.xlsm")});
    QTest::mouseClick(f->control("PushButton1"), Qt::LeftButton);
    QCOMPARE(form.fileList().rows(), QStringList({"/books/a.xlsx", "/books/b.xlsm"}));
}

void TstForm1::addAllFilesInFolderAppendsWhatTheScanFinds()
{
    Form1& form = f->shown();
    const QString folder = f->dir.filePath(QStringLiteral("books"));
    QDir().mkpath(folder + QStringLiteral("/inner"));
    // The folder holds one workbook at its top, one in a subfolder, and one text file.
    for (const QString name : {"books/one.xlsx", "books/inner/two.xls", "books/notes.txt"}) {
        QFile file(f->dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // The queued input xl* selects the extensions: .xlsx and .xls match while .txt does not, and
    // the file in the subfolder is found as well.
    f->dialogs.inputs.enqueue(QStringLiteral("xl*"));
    f->dialogs.folders.enqueue(folder);
    QTest::mouseClick(f->control("PushButton5"), Qt::LeftButton);
    QCOMPARE(form.fileList().rows(),
             QStringList({folder + "/one.xlsx", folder + "/inner/two.xls"}));
    // The pointer is back at Default once the scan ends.
    QCOMPARE(form.mousePointer(), MousePointer::Default);
}

void TstForm1::loadSamplesAppendsTheRecordedSamples()
{
    // The sample is made before the form's first show, because the list of samples is recorded at
    // that start.
    const QString samples = f->programFolder + QStringLiteral("/Samples");
    QDir().mkpath(samples);
    QFile sample(samples + QStringLiteral("/Sample.xlsx"));
    QVERIFY(sample.open(QIODevice::WriteOnly));
    sample.close();

    Form1& form = f->shown();                      // records the sample list on this first start
    f->dialogs.answers.enqueue(MessageAnswer::No); // do not open the sample folder
    QTest::mouseClick(f->control("PushButton3"), Qt::LeftButton);
    QCOMPARE(form.fileList().rows(), QStringList({samples + QStringLiteral("/Sample.xlsx")}));
    // Answering No means the sample folder is never opened.
    QCOMPARE(f->dialogs.count(ScriptedDialogs::Shown::Kind::OpenFolder), 0);
}

void TstForm1::startChangingRunsTheSelectedOperationAndScope()
{
    Form1& form = f->shown();
    QTest::mouseClick(f->control("PushButton2"), Qt::LeftButton);
    // With an empty list the run stops with only the no-files message.
    QCOMPARE(f->dialogs.messages(), QStringList({RunText::NoFilesAdded}));

    WorkbookData book;
    book.addSheet(QStringLiteral("First")).set(1, 1, MemoryCell::text(QStringLiteral("00123")));
    book.addSheet(QStringLiteral("Second")).set(1, 1, MemoryCell::text(QStringLiteral("00456")));
    // activeSheet is a 0-based index, so "Second" is the active sheet.
    book.activeSheet = 1;
    f->server.files.insert(QStringLiteral("/books/a.xlsx"), book);
    form.fileList().append(QStringLiteral("/books/a.xlsx"));

    QTest::mouseClick(f->control("Option7"), Qt::LeftButton); // remove leading
    QTest::mouseClick(f->control("Option4"), Qt::LeftButton); // active sheet
    // Clearing the earlier messages makes the checks below see only this run's dialogs.
    f->dialogs.clear();
    f->dialogs.inputs.enqueue(QStringLiteral("2"));
    QTest::mouseClick(f->control("PushButton2"), Qt::LeftButton);

    QCOMPARE(f->dialogs.messages().last(), RunText::Done);
    const MemoryWorkbook& changed = f->server.instances.last()->lastWorkbook();
    // Only the active sheet is changed: "00123" on the first sheet stays, while "00456" on the
    // second loses its leading zeros.
    QCOMPARE(changed.sheet(0).shownText(1, 1), QStringLiteral("00123"));
    QCOMPARE(changed.sheet(1).shownText(1, 1), QStringLiteral("456"));
    // The workbook program is left visible after the run, and the pointer is back at Default.
    QVERIFY(f->server.instances.last()->isVisible());
    QCOMPARE(form.mousePointer(), MousePointer::Default);
}

QTEST_MAIN(TstForm1)
#include "tst_form1.moc"
