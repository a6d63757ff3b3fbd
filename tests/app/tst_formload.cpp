#include "formfixture.h"

#include "app/filelistview.h"
#include "engine/instance.h"
#include "engine/nullautomation.h"
#include "ground/applicationtitle.h"

#include <QFile>
#include <QGuiApplication>
#include <QHeaderView>
#include <QRadioButton>

using namespace padwell;
using namespace padwell::test;

class TstFormLoad : public QObject
{
    Q_OBJECT
private slots:
    void init() { f = std::make_unique<FormFixture>(); }
    void cleanup() { f.reset(); }

    void restoresTheStoredChoices_data();
    void restoresTheStoredChoices();
    void recordsTheSamplesOnlyWhenNoneAreRecorded_data();
    void recordsTheSamplesOnlyWhenNoneAreRecorded();
    void setsCaptionIconTitleAndColumn();
    void failedProbeEndsBeforeTheWindowShows();
    void skinFileTurnsBackgroundsToButtonFace();
    void handCursorFromTheProgramFolder();
    void unreadableHandCursorIsReportedAtItsStep();

private:
    static void writeFile(const QString& path, const QByteArray& content = {});
    std::unique_ptr<FormFixture> f;
};

void TstFormLoad::writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

void TstFormLoad::restoresTheStoredChoices_data()
{
    QTest::addColumn<QString>("option"); // stored "Option"; empty: key missing
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("operationButton");
    QTest::addColumn<QString>("scopeButton");
    QTest::addColumn<QStringList>("reportedLines");

    QTest::newRow("empty store") << ""
                                 << ""
                                 << "Option1"
                                 << "Option3" << QStringList();
    QTest::newRow("Option 2") << "2"
                              << ""
                              << "Option2"
                              << "Option3" << QStringList();
    QTest::newRow("Option 3 is Option7") << "3"
                                         << ""
                                         << "Option7"
                                         << "Option3" << QStringList();
    QTest::newRow("Option 4 is Option6") << "4"
                                         << ""
                                         << "Option6"
                                         << "Option3" << QStringList();
    QTest::newRow("Option 7 keeps the layout") << "7"
                                               << ""
                                               << "Option1"
                                               << "Option3" << QStringList();
    QTest::newRow("Type 2") << ""
                            << "2"
                            << "Option1"
                            << "Option4" << QStringList();
    QTest::newRow("Type 3") << "1"
                            << "3"
                            << "Option1"
                            << "Option5" << QStringList();
    QTest::newRow("Type 0 keeps the layout") << ""
                                             << "0"
                                             << "Option1"
                                             << "Option3" << QStringList();
    QTest::newRow("Type abc") << ""
                              << "abc"
                              << "Option1"
                              << "Option3" << QStringList({"at line 148"});
    QTest::newRow("Option abc") << "abc"
                                << "2"
                                << "Option1"
                                << "Option4" << QStringList({"at line 132"});
    QTest::newRow("Option nan") << "nan"
                                << "2"
                                << "Option1"
                                << "Option4" << QStringList({"at line 132"});
    QTest::newRow("Type inf") << "2"
                              << "inf"
                              << "Option2"
                              << "Option3" << QStringList({"at line 148"});
    QTest::newRow("Type 2.0 is a number") << ""
                                          << "2.0"
                                          << "Option1"
                                          << "Option4" << QStringList();
}

void TstFormLoad::restoresTheStoredChoices()
{
    QFETCH(QString, option);
    QFETCH(QString, type);
    QFETCH(QString, operationButton);
    QFETCH(QString, scopeButton);
    QFETCH(QStringList, reportedLines);

    if (!option.isEmpty())
        f->settings.write(SettingKey::Option, option);
    if (!type.isEmpty())
        f->settings.write(SettingKey::Type, type);
    f->shown();

    QVERIFY(f->control<QRadioButton>(operationButton)->isChecked());
    QVERIFY(f->control<QRadioButton>(scopeButton)->isChecked());
    const QStringList reports = f->dialogs.messages();
    QCOMPARE(reports.size(), reportedLines.size());
    for (qsizetype i = 0; i < reports.size(); ++i) {
        QVERIFY2(reports.at(i).startsWith(QStringLiteral("Type mismatch\r\n")),
                 qPrintable(reports.at(i)));
        QVERIFY(reports.at(i).contains(QStringLiteral("in Brannock2021/08/31.Form1.Form_Load ") +
                                       reportedLines.at(i) + QStringLiteral("\r\r")));
    }
    // Start-up stores nothing of its own.
    QCOMPARE(f->storedValue(SettingKey::Option),
             option.isEmpty() ? QStringLiteral("<missing>") : option);
    QCOMPARE(f->storedValue(SettingKey::Type), type.isEmpty() ? QStringLiteral("<missing>") : type);
}

void TstFormLoad::recordsTheSamplesOnlyWhenNoneAreRecorded_data()
{
    QTest::addColumn<QString>("snapshot"); // empty: key missing
    QTest::addColumn<bool>("recorded");

    QTest::newRow("missing") << "" << true;
    QTest::newRow("already recorded") << "kept as it is" << false;
}

void TstFormLoad::recordsTheSamplesOnlyWhenNoneAreRecorded()
{
    QFETCH(QString, snapshot);
    QFETCH(bool, recorded);

    QDir().mkpath(f->programFolder + QStringLiteral("/Samples"));
    writeFile(f->programFolder + QStringLiteral("/Samples/Sample.xlsx"));
    if (!snapshot.isEmpty())
        f->settings.write(SettingKey::Snapshot, snapshot);
    f->shown();

    const QString stored = f->storedValue(SettingKey::Snapshot);
    if (recorded) {
        QVERIFY(stored != QStringLiteral("<missing>"));
        QVERIFY(!stored.isEmpty());
    } else {
        QCOMPARE(stored, snapshot);
    }
    QVERIFY(f->dialogs.shown.isEmpty());
}

void TstFormLoad::setsCaptionIconTitleAndColumn()
{
    SetApplicationTitle(QStringLiteral("Something Else Entirely"));
    Form1& form = f->make();
    QCOMPARE(form.listView().header()->sectionSize(0) == 467, false);
    QVERIFY(form.Form_Load());

    QCOMPARE(form.windowTitle(), QStringLiteral("Padwell"));
    QCOMPARE(ApplicationTitle(), QStringLiteral("Padwell"));
    const QList<QSize> sizes = form.windowIcon().availableSizes();
    for (int size : {16, 32, 48, 256})
        QVERIFY2(sizes.contains(QSize(size, size)), qPrintable(QString::number(size)));
    QCOMPARE(form.fileList().headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(),
             QStringLiteral("Excel File(s)"));
    QCOMPARE(form.listView().header()->sectionSize(0), 467);
    QVERIFY(!form.isVisible());
    QVERIFY(f->dialogs.shown.isEmpty());
    // The probe made one instance and dropped it.
    QCOMPARE(f->server.instances.size(), 1);
}

void TstFormLoad::failedProbeEndsBeforeTheWindowShows()
{
    NullAutomationServer none;
    Form1 form({f->dialogs, f->settings, none, f->programFolder});
    QVERIFY(!form.Form_Load());
    QVERIFY(!form.isVisible());
    QCOMPARE(f->dialogs.messages(), QStringList({ExcelNotInstalledText()}));
}

void TstFormLoad::skinFileTurnsBackgroundsToButtonFace()
{
    QDir().mkpath(f->programFolder + QStringLiteral("/x"));
    writeFile(f->programFolder + QStringLiteral("/x/o.cjs"), "skin");
    Form1& form = f->shown();

    const QColor buttonFace = QGuiApplication::palette().color(QPalette::Button);
    QVERIFY(buttonFace != QColor(Qt::white));
    for (QWidget* w : {static_cast<QWidget*>(&form), f->control("Frame1"), f->control("Frame2"),
                       f->control("Option1"), f->control("Option5")})
        QCOMPARE(w->palette().color(QPalette::Window), buttonFace);
    QCOMPARE(f->control("PushButton1")->palette().color(QPalette::Button), QColor(Qt::white));
    QVERIFY(f->dialogs.shown.isEmpty());
}

void TstFormLoad::handCursorFromTheProgramFolder()
{
    const QString shipped = qEnvironmentVariable("PADWELL_SOURCE_DIR") +
                            QStringLiteral("/src/app/resources/HAND-M.CUR");
    QVERIFY(QFile::copy(shipped, f->programFolder + QStringLiteral("/HAND-M.CUR")));
    Form1& form = f->shown();

    form.setMousePointer(MousePointer::Custom);
    QCOMPARE(form.cursor().shape(), Qt::BitmapCursor);
    QCOMPARE(form.cursor().hotSpot(), QPoint(13, 2));
    QCOMPARE(form.cursor().pixmap().size(), QSize(32, 32));
    QVERIFY(f->dialogs.shown.isEmpty());
}

void TstFormLoad::unreadableHandCursorIsReportedAtItsStep()
{
    writeFile(f->programFolder + QStringLiteral("/HAND-M.CUR"), "not a cursor");
    Form1& form = f->shown();

    QCOMPARE(f->dialogs.messages().size(), 1);
    QVERIFY(f->dialogs.messages().first().startsWith(QStringLiteral("Invalid picture\r\n")));
    QVERIFY(f->dialogs.messages().first().contains(QStringLiteral("Form_Load at line 106\r\r")));
    // The rest of start-up ran.
    QCOMPARE(form.windowTitle(), QStringLiteral("Padwell"));
    form.setMousePointer(MousePointer::Custom);
    QCOMPARE(form.cursor().shape(), Qt::PointingHandCursor);
}

QTEST_MAIN(TstFormLoad)
#include "tst_formload.moc"
