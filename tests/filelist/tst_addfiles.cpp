/*
 * Checks AddExcelFiles, which shows one open-files dialog through ScriptedDialogs and appends the
 * chosen paths to a FileList. Each test queues the dialog's answer in dialogs.files before the
 * call, then reads list.rows() and the dialogs that were recorded. The cases cover cancelling,
 * paths kept as returned, order and duplicates. The name-buffer cases build selections of exact
 * lengths to pin the point where the too-many-files message replaces any adding.
 */
#include "filelist/addfiles.h"
#include "support/scripteddialogs.h"

#include <QTest>

using namespace padwell;
using padwell::test::ScriptedDialogs;
using Kind = padwell::test::ScriptedDialogs::Shown::Kind;

namespace
{

// The exact text, \r\r included, is compared against the recorded message.
const QString TooManyFiles = QStringLiteral(
    "You've selected too many files to add.\r\rPlease try adding via the \"Add All\" button.");

// `count` paths in /data whose buffer length (folder, NUL, names each with a NUL, final
// NUL) is exactly `length`.
QStringList selectionOfLength(int count, int length)
{
    const QString folder = QStringLiteral("/data");
    // remaining is the total number of name characters. With folder "/data" (5), 1000 names and
    // length 30000 it is 30000 - 5 - 2 - 1000 = 28993: the 2 covers the folder's NUL and the final
    // NUL, and count covers one NUL per name.
    int remaining = length - int(folder.size()) - 2 - count;
    QStringList paths;
    for (int i = 0; i < count; ++i) {
        // Dividing what is left by the names still to make spreads it evenly. The first size is
        // 28993 / 1000 = 28, leaving 28965 for the other 999, so sizes differ by at most one and
        // sum to remaining exactly.
        const int size = remaining / (count - i);
        remaining -= size;
        // A zero-padded index such as "00000-" keeps names distinct and is 6 characters long, so a
        // size of 28 gives 6 + 18 x's + ".xls" = 28. A size below 10 would make the x count
        // negative.
        const QString stem = QStringLiteral("%1-").arg(i, 5, 10, QLatin1Char('0'));
        // The '/' is not counted, since the buffer holds the folder once and bare names after it.
        paths.append(folder + u'/' + stem + QString(size - stem.size() - 4, u'x') + ".xls");
    }
    return paths;
}

} // namespace

class TestAddFiles : public QObject
{
    Q_OBJECT

private slots:
    void dialogSetUp();
    void cancelAddsNothing();
    void selections_data();
    void selections();
    void nameBuffer_data();
    void nameBuffer();
};

void TestAddFiles::dialogSetUp()
{
    ScriptedDialogs dialogs;
    FileList list;
    AddExcelFiles(list, dialogs);
    QCOMPARE(dialogs.count(Kind::OpenFiles), 1);
    QCOMPARE(dialogs.shown.first().text,
             QStringLiteral("Add File(s) - Hold Ctrl to select multiple files"));
    QCOMPARE(dialogs.lastFilter, QStringLiteral("Excel Files (*.xl*)|*.xl*|"));
}

void TestAddFiles::cancelAddsNothing()
{
    ScriptedDialogs dialogs;
    FileList list;
    list.append(QStringLiteral("/kept.xlsx"));
    // An empty answer stands for a cancelled dialog: rows already in the list stay and no message
    // appears.
    dialogs.files.enqueue({});
    AddExcelFiles(list, dialogs);
    QCOMPARE(list.rows(), QStringList{"/kept.xlsx"});
    QVERIFY(dialogs.messages().isEmpty());
}

void TestAddFiles::selections_data()
{
    QTest::addColumn<QStringList>("chosen");
    QTest::addColumn<QStringList>("rows");
    // The returned path is appended verbatim, with the doubled slash and the backslashes left as
    // they are.
    QTest::newRow("one file exactly as returned")
        << QStringList{"/data//My Book\\\\1.xlsx"} << QStringList{"/data//My Book\\\\1.xlsx"};
    // Whether the file exists is not checked.
    QTest::newRow("one typed name that does not exist")
        << QStringList{"/nowhere/Typed.xlsx"} << QStringList{"/nowhere/Typed.xlsx"};
    QTest::newRow("several in the dialog's order")
        << QStringList{"/data/b.xlsx", "/data/a.xlsx", "/data/c.xlsm"}
        << QStringList{"/data/b.xlsx", "/data/a.xlsx", "/data/c.xlsm"};
    QTest::newRow("several in the root folder")
        << QStringList{"/Book1.xls", "/Book2.xls"} << QStringList{"/Book1.xls", "/Book2.xls"};
    // On Linux a backslash is an ordinary name character, so two in a row are kept.
    QTest::newRow("several, backslashes in names kept")
        << QStringList{"/data/a\\\\b.xls", "/data/c.xls"}
        << QStringList{"/data/a\\\\b.xls", "/data/c.xls"};
    // Duplicates are kept, one row each.
    QTest::newRow("the same file twice")
        << QStringList{"/data/a.xls", "/data/a.xls"} << QStringList{"/data/a.xls", "/data/a.xls"};
}

void TestAddFiles::selections()
{
    QFETCH(QStringList, chosen);
    QFETCH(QStringList, rows);
    ScriptedDialogs dialogs;
    FileList list;
    dialogs.files.enqueue(chosen);
    AddExcelFiles(list, dialogs);
    QCOMPARE(list.rows(), rows);
    QVERIFY(dialogs.messages().isEmpty());
}

void TestAddFiles::nameBuffer_data()
{
    QTest::addColumn<QStringList>("chosen");
    QTest::addColumn<bool>("fits");
    // 30000 is the length these cases are built around: the 1000-name selection of exactly 30000
    // fits, and one character more does not.
    QTest::newRow("several, exactly the buffer") << selectionOfLength(1000, 30000) << true;
    QTest::newRow("several, one character over") << selectionOfLength(1000, 30001) << false;
    // This path is 29999 characters and the next row's is 29998; the first is expected to overflow
    // and the second to fit.
    QTest::newRow("one long path over") << QStringList{u'/' + QString(29998, u'a')} << false;
    QTest::newRow("one long path fitting") << QStringList{u'/' + QString(29997, u'a')} << true;
}

void TestAddFiles::nameBuffer()
{
    QFETCH(QStringList, chosen);
    QFETCH(bool, fits);
    ScriptedDialogs dialogs;
    FileList list;
    dialogs.files.enqueue(chosen);
    AddExcelFiles(list, dialogs);
    if (fits) {
        QCOMPARE(list.count(), chosen.size());
        QVERIFY(dialogs.messages().isEmpty());
        return;
    }
    // On overflow nothing is appended, not even names that would fit, and a single message box is
    // shown.
    QCOMPARE(list.count(), 0);
    QCOMPARE(dialogs.messages(), QStringList{TooManyFiles});
    const ScriptedDialogs::Shown& box = dialogs.shown.last();
    QCOMPARE(box.buttons, MessageButtons::Ok);
    QCOMPARE(box.icon, MessageIcon::None);
    QCOMPARE(box.caption, QString()); // the application title
}

QTEST_GUILESS_MAIN(TestAddFiles)
#include "tst_addfiles.moc"
