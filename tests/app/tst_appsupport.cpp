/*
 * Tests for the program's support helpers: backslash cleanup of paths, the settings file,
 * conversion of paired file filters to Qt's form, message and input boxes, cursor files, and the
 * choice of back-end. Most checks are data-driven: each slot ending in _data declares columns and
 * adds named rows, and QTest runs the slot of the same name once per row, where QFETCH reads that
 * row's values.
 */
#include "app/backendchoice.h"
#include "app/cursorfile.h"
#include "app/qtdialogs.h"
#include "filelist/filelist.h"
#include "ground/applicationtitle.h"
#include "ground/error.h"
#include "ground/errorreport.h"
#include "ground/settings.h"

#include <QFile>
#include <QInputDialog>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>

using namespace padwell;

// QTest runs the private slots in the order they are declared; the _data slots only feed rows and
// check nothing themselves.
class TstAppSupport : public QObject
{
    Q_OBJECT
private slots:
    void normalizeBackslashes_data();
    void normalizeBackslashes();
    void settingsKeepEveryCharacterCode();
    void settingsKeepTheirKeysApart();
    void qtFileFilter_data();
    void qtFileFilter();
    void boxesBreakLinesAtCarriageReturns_data();
    void boxesBreakLinesAtCarriageReturns();
    void shippedPointersLoad_data();
    void shippedPointersLoad();
    void backendChoice_data();
    void backendChoice();
};

void TstAppSupport::normalizeBackslashes_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");

    // The rows fix the expected result: a leading run of one, four or five backslashes becomes
    // exactly two, a doubled separator inside becomes one, three inside become two, and
    // forward-slash paths and the empty string come back unchanged.
    QTest::newRow("drive root, two trailing") << R"(C:\\)"
                                              << R"(C:\)";
    QTest::newRow("single leading") << R"(\server\share)"
                                    << R"(\\server\share)";
    QTest::newRow("four leading, doubled separators") << R"(\\\\server\\share\\book.xlsx)"
                                                      << R"(\\server\share\book.xlsx)";
    QTest::newRow("only backslashes") << R"(\\\\\)"
                                      << R"(\\)";
    QTest::newRow("one backslash") << R"(\)"
                                   << R"(\\)";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("three inside") << R"(C:\dir\\\book.xlsx)"
                                  << R"(C:\dir\\book.xlsx)";
    QTest::newRow("doubled local separators") << R"(C:\\dir\\book.xlsx)"
                                              << R"(C:\dir\book.xlsx)";
    QTest::newRow("Linux path untouched") << "/home/user/book.xlsx"
                                          << "/home/user/book.xlsx";
}

void TstAppSupport::normalizeBackslashes()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QCOMPARE(NormalizeBackslashes(path), expected);
}

// Every code 1 to 255 comes back, alone and all together between others
// (the scrambled sample record uses them all). Each check reads a copy of the file
// under a new name, so the value really comes from the file and not from a cache.
void TstAppSupport::settingsKeepEveryCharacterCode()
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("settings.ini"));
    Settings writer(ini);
    int copies = 0;
    // Each call copies the file under a new name (copy1.ini, copy2.ini, ...) and reads it with a
    // fresh Settings. The default "<missing>" can never equal a single written character, so an
    // absent key fails the comparison.
    const auto fromFile = [&](SettingKey key) {
        const QString copy = dir.filePath(QStringLiteral("copy%1.ini").arg(++copies));
        if (!QFile::copy(ini, copy))
            qFatal("cannot copy the settings file");
        return Settings(copy).read(key, QStringLiteral("<missing>"));
    };

    QString all;
    // The loop starts at 1 and writes each code alone over the same key; the failure message names
    // the code that broke. With the final check this makes 256 copies.
    for (int code = 1; code <= 255; ++code) {
        all.append(QChar(code));
        const QString alone(QChar{code});
        writer.write(SettingKey::LastFolder, alone);
        QVERIFY2(fromFile(SettingKey::LastFolder) == alone, qPrintable(QString::number(code)));
    }
    // The spaces at both ends check that leading and trailing blanks survive, while the letters
    // around the run check that no code cuts the value short.
    const QString between = QStringLiteral(" a") + all + QStringLiteral("b ");
    writer.write(SettingKey::Snapshot, between);
    QCOMPARE(fromFile(SettingKey::Snapshot), between);
}

void TstAppSupport::settingsKeepTheirKeysApart()
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("settings.ini"));
    // Only Option is written, so Type and Extension must read back their defaults. This shows that
    // writing one key neither creates nor overwrites the others.
    Settings(ini).write(SettingKey::Option, QStringLiteral("3"));
    QCOMPARE(Settings(ini).readNumber(SettingKey::Option, 1), 3.0);
    QCOMPARE(Settings(ini).readNumber(SettingKey::Type, 1), 1.0);
    QCOMPARE(Settings(ini).read(SettingKey::Extension, QStringLiteral("xl*")),
             QStringLiteral("xl*"));

    QFile file(ini);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    // The raw text is read as well, to pin the section name and the key as they appear in the
    // file; the file's contents become the failure message.
    QVERIFY2(text.contains("[Padwell]") && text.contains("Option=3"), text.constData());
}

void TstAppSupport::qtFileFilter_data()
{
    QTest::addColumn<QString>("paired");
    QTest::addColumn<QString>("expected");

    // A trailing '|' is ignored, a description that already holds its pattern is not repeated, ';'
    // between patterns becomes a space inside parentheses, entries are joined with ";;", and text
    // without '|' passes through.
    QTest::newRow("pattern already in the description") << "Excel Files (*.xl*)|*.xl*|"
                                                        << "Excel Files (*.xl*)";
    QTest::newRow("pattern added") << "Workbooks|*.xlsx;*.xlsm"
                                   << "Workbooks (*.xlsx *.xlsm)";
    QTest::newRow("two entries") << "A (*.a)|*.a|B|*.b|"
                                 << "A (*.a);;B (*.b)";
    QTest::newRow("Qt form kept") << "Excel Files (*.xl*)"
                                  << "Excel Files (*.xl*)";
}

void TstAppSupport::qtFileFilter()
{
    QFETCH(QString, paired);
    QFETCH(QString, expected);
    QCOMPARE(QtFileFilter(paired), expected);
}

void TstAppSupport::boxesBreakLinesAtCarriageReturns_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");

    QTest::newRow("error report")
        << errorReportText(QStringLiteral("Type mismatch"), Location::FormLoad, 148)
        << QStringLiteral("Type mismatch\nin Brannock2021/08/31.Form1.Form_Load at line 148\n\n"
                          "Please email screenshot of this message to ") +
               SupportEmail();
    QTest::newRow("extension prompt")
        << "Enter file extension to load:\r\r(* for all files, txt for all txt files)"
        << "Enter file extension to load:\n\n(* for all files, txt for all txt files)";
    // A lone CR and a CR LF pair each give one line break, so "a\rb\r\n\r\nc" turns into
    // "a\nb\n\nc".
    QTest::newRow("lone CR, then CR LF twice") << "a\rb\r\n\r\nc"
                                               << "a\nb\n\nc";
    QTest::newRow("one line") << "Done."
                              << "Done.";
}

// The boxes are built as they are shown, without running them.
void TstAppSupport::boxesBreakLinesAtCarriageReturns()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    // The title is set first so the message box's window title can be compared with
    // ApplicationTitle().
    SetApplicationTitle();

    // Both boxes have no parent and are owned by unique_ptr, so they are freed at the end of the
    // slot without ever being executed.
    const std::unique_ptr<QMessageBox> message =
        BuildMessageBox(text, MessageButtons::Ok, MessageIcon::Exclamation, {}, nullptr);
    QCOMPARE(message->text(), shown);
    QCOMPARE(message->windowTitle(), ApplicationTitle());

    const std::unique_ptr<QInputDialog> input =
        BuildInputBox(text, QStringLiteral("xl*"), QStringLiteral("Caption"), nullptr);
    QCOMPARE(input->labelText(), shown);
    QCOMPARE(input->windowTitle(), QStringLiteral("Caption"));
    QCOMPARE(input->textValue(), QStringLiteral("xl*"));
}

void TstAppSupport::shippedPointersLoad_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QPoint>("hotSpot");

    // Each shipped file must load as a 32 by 32 picture with the hot spot given here.
    QTest::newRow("hand cursor") << "HAND-M.CUR" << QPoint(13, 2);
    QTest::newRow("drag pointer") << "drag.ico" << QPoint(16, 16);
}

// The side files are copied beside the program by the build; the test runs from the
// source tree, so it reads them where they are kept.
void TstAppSupport::shippedPointersLoad()
{
    QFETCH(QString, file);
    QFETCH(QPoint, hotSpot);
    const QCursor cursor = LoadCursorFile(qEnvironmentVariable("PADWELL_SOURCE_DIR") +
                                          QStringLiteral("/src/app/resources/") + file);
    QCOMPARE(cursor.pixmap().size(), QSize(32, 32));
    QCOMPARE(cursor.hotSpot(), hotSpot);
    const QImage image = cursor.pixmap().toImage();
    QCOMPARE(image.pixelColor(0, 0).alpha(), 0); // transparent around the picture
    // A file that does not exist must throw padwell::Error rather than return an empty cursor.
    QVERIFY_THROWS_EXCEPTION(padwell::Error, LoadCursorFile(QStringLiteral("/no/such/file.cur")));
}

void TstAppSupport::backendChoice_data()
{
    QTest::addColumn<QByteArray>("environment");
    QTest::addColumn<QString>("setting");
    QTest::addColumn<BackendChoice>("chosen");
    // The rows pin the precedence. A non-empty environment value beats the setting, and "auto" in
    // the environment still wins over a builtin setting. Values are matched without regard to
    // case. An unknown setting gives Auto, while an unknown environment value falls back to the
    // setting, so "x" with calc gives Calc.
    QTest::newRow("nothing set") << QByteArray() << QString() << BackendChoice::Auto;
    QTest::newRow("setting calc") << QByteArray() << "calc" << BackendChoice::Calc;
    QTest::newRow("setting in capitals") << QByteArray() << "CALC" << BackendChoice::Calc;
    QTest::newRow("setting builtin") << QByteArray() << "builtin" << BackendChoice::Builtin;
    QTest::newRow("setting auto") << QByteArray() << "auto" << BackendChoice::Auto;
    QTest::newRow("unknown setting") << QByteArray() << "excel" << BackendChoice::Auto;
    QTest::newRow("environment wins") << QByteArray("builtin") << "calc" << BackendChoice::Builtin;
    QTest::newRow("environment auto wins")
        << QByteArray("auto") << "builtin" << BackendChoice::Auto;
    QTest::newRow("environment calc") << QByteArray("calc") << QString() << BackendChoice::Calc;
    QTest::newRow("unknown environment") << QByteArray("x") << "calc" << BackendChoice::Calc;
}

void TstAppSupport::backendChoice()
{
    QFETCH(QByteArray, environment);
    QFETCH(QString, setting);
    QFETCH(BackendChoice, chosen);
    QTemporaryDir dir;
    Settings settings(dir.filePath(QStringLiteral("settings.ini")));
    // An empty setting column means the key is never written, so the file has no Backend entry at
    // all.
    if (!setting.isEmpty())
        settings.write(SettingKey::Backend, setting);
    // The variable is restored before QCOMPARE, because a failed comparison returns from the slot
    // and would otherwise leave the changed value for later tests.
    const QByteArray saved = qgetenv("PADWELL_BACKEND");
    qputenv("PADWELL_BACKEND", environment);
    const BackendChoice result = ChosenBackend(settings);
    qputenv("PADWELL_BACKEND", saved);
    QCOMPARE(result, chosen);
}

// QTEST_MAIN supplies main(), creating the application object and running every slot; the moc
// include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TstAppSupport)
#include "tst_appsupport.moc"
