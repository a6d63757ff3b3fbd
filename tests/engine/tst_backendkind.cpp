/*
 * Checks two lookups in the engine: turning a back-end name typed by the user into an optional
 * BackendChoice, and picking the BackendKind that opens a workbook path under a given choice. Each
 * `_data` function lists one row per case, and its test function fetches the row and compares the
 * lookup's result with it.
 */
#include "engine/backendkind.h"

#include <QTest>

using padwell::BackendChoice;
using padwell::BackendKind;

// QTest columns and QFETCH can only hold registered metatypes, so the optional choice is declared
// here before it is used as a column type.
Q_DECLARE_METATYPE(std::optional<padwell::BackendChoice>)

class TstBackendKind : public QObject
{
    Q_OBJECT

private slots:
    void choiceNamed_data();
    void choiceNamed();
    void backendForFile_data();
    void backendForFile();
};

void TstBackendKind::choiceNamed_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<std::optional<BackendChoice>>("expected");

    QTest::newRow("auto") << "auto" << std::optional(BackendChoice::Auto);
    QTest::newRow("builtin") << "builtin" << std::optional(BackendChoice::Builtin);
    QTest::newRow("calc") << "calc" << std::optional(BackendChoice::Calc);
    // The name is matched ignoring letter case and surrounding blanks, so " CALC " gives Calc.
    QTest::newRow("capitals and blanks") << " CALC " << std::optional(BackendChoice::Calc);
    // Empty, unknown or misspelt names give an empty optional rather than falling back to Auto, so
    // a caller can tell a bad name from a real choice.
    QTest::newRow("empty") << "" << std::optional<BackendChoice>();
    QTest::newRow("another application") << "excel" << std::optional<BackendChoice>();
    QTest::newRow("a misspelling") << "autom" << std::optional<BackendChoice>();
}

void TstBackendKind::choiceNamed()
{
    QFETCH(QString, name);
    QFETCH(std::optional<BackendChoice>, expected);
    QCOMPARE(padwell::BackendChoiceNamed(name), expected);
}

void TstBackendKind::backendForFile_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<BackendChoice>("choice");
    QTest::addColumn<BackendKind>("expected");

    const auto builtin = BackendKind::Builtin;
    const auto calc = BackendKind::Calc;
    // addRow formats the row name printf-style, giving one row per extension, such as "auto,
    // .xlsm".
    for (const char* extension : {"xlsx", "xlsm", "xltx", "xltm"})
        QTest::addRow("auto, .%s", extension)
            << QStringLiteral("/data/book.%1").arg(extension) << BackendChoice::Auto << builtin;
    // Under Auto these older or non-Excel formats go to Calc, while the four Open XML extensions
    // above stay built in.
    for (const char* extension : {"xls", "xlt", "xlsb", "ods"})
        QTest::addRow("auto, .%s", extension)
            << QStringLiteral("/data/book.%1").arg(extension) << BackendChoice::Auto << calc;
    QTest::newRow("auto, extension in capitals")
        << "C:/Data/BOOK.XLS" << BackendChoice::Auto << calc;
    // Only the text after the last dot counts: "book.xlsx.xls" ends in xls and goes to Calc, while
    // ".xls" in a folder name is ignored.
    QTest::newRow("auto, only the last extension")
        << "/data/book.xlsx.xls" << BackendChoice::Auto << calc;
    QTest::newRow("auto, older format in a folder name")
        << "/data/old.xls/book.xlsx" << BackendChoice::Auto << builtin;
    // An unknown extension, or none at all, falls back to the built-in engine rather than Calc.
    QTest::newRow("auto, unknown extension") << "/data/book.csv" << BackendChoice::Auto << builtin;
    QTest::newRow("auto, no extension") << "/data/xls" << BackendChoice::Auto << builtin;
    // An explicit choice overrides the extension in both directions.
    QTest::newRow("builtin, .xls") << "/data/book.xls" << BackendChoice::Builtin << builtin;
    QTest::newRow("calc, .xlsx") << "/data/book.xlsx" << BackendChoice::Calc << calc;
}

void TstBackendKind::backendForFile()
{
    QFETCH(QString, path);
    QFETCH(BackendChoice, choice);
    QFETCH(BackendKind, expected);
    QCOMPARE(padwell::BackendForFile(path, choice), expected);
}

QTEST_GUILESS_MAIN(TstBackendKind)
#include "tst_backendkind.moc"
