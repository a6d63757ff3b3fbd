#include "app/samples/samplefiles.h"
#include "filelist/filelist.h"
#include "ground/settings.h"
#include "support/scripteddialogs.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace padwell;
using padwell::test::ScriptedDialogs;
using Kind = padwell::test::ScriptedDialogs::Shown::Kind;

namespace
{

const QString OpenFolderQuestion = QStringLiteral(
    "Would you like this software to open the folder where these sample files are stored "
    "(so that you can view them before working with them)?");

// A program folder with a Samples folder holding the given files, and a settings file.
struct Installation {
    explicit Installation(const QStringList& samples = {})
        : settings(settingsDir.filePath(QStringLiteral("padwell.ini")))
    {
        for (const QString& name : samples) {
            QDir().mkpath(sampleFolder());
            QFile file(sampleFolder() + u'/' + name);
            file.open(QIODevice::WriteOnly);
        }
    }
    QString programFolder() const { return program.path(); }
    QString sampleFolder() const { return program.path() + QStringLiteral("/Samples"); }
    QString sample(const QString& name) const { return sampleFolder() + u'/' + name; }
    QString record() const
    {
        return UnscrambleText(settings.read(SettingKey::Snapshot, QStringLiteral("<missing>")),
                              SampleKey);
    }

    QTemporaryDir program;
    QTemporaryDir settingsDir;
    Settings settings;
};

QList<int> codes(const QString& text)
{
    QList<int> result;
    for (const QChar c : text)
        result.append(c.unicode());
    return result;
}

} // namespace

class TestSampleFiles : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip_data();
    void roundTrip();
    void wrapsPast255ToOne();
    void recordSurvivesTheSettingsStore();
    void recordOfThreeSamples();
    void emptySampleFolder_data();
    void emptySampleFolder();
    void loadAddsRecordedFilesOnce();
    void deletedSampleSkipped();
    void nonAsciiNameSurvives();
    void answer_data();
    void answer();
    void listContains_data();
    void listContains();
};

void TestSampleFiles::roundTrip_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QString();
    QTest::newRow("paths") << QStringLiteral(
        "/opt/padwell/Samples/A.xlsx|/opt/padwell/Samples/B.xlsx");
    QTest::newRow("Latin-1") << QStringLiteral("/home/zo\u00EB/Caf\u00E9 \u00FF.xlsx");
    QTest::newRow("beyond Latin-1") << QStringLiteral("/data/\u65E5\u672C \u20AC \U0001F600.xlsx");
    QTest::newRow("control characters") << QStringLiteral("\u0001\u007F\t|\r\n");
}

void TestSampleFiles::roundTrip()
{
    QFETCH(QString, text);
    const QString scrambled = ScrambleText(text, SampleKey);
    for (int code : codes(scrambled))
        QVERIFY2(code >= 1 && code <= 255, qPrintable(QString::number(code)));
    QCOMPARE(scrambled.size(), text.toUtf8().size());
    QCOMPARE(UnscrambleText(scrambled, SampleKey), text);
}

void TestSampleFiles::wrapsPast255ToOne()
{
    // "Û" is C3 9B in UTF-8; 0x9B (155) meets the key's "e" (101): 256 becomes 1.
    const QString scrambled = ScrambleText(QStringLiteral("\u00DB"), SampleKey);
    QCOMPARE(codes(scrambled), (QList<int>{0xC3 + 'k' - 255, 1}));
    QCOMPARE(UnscrambleText(scrambled, SampleKey), QStringLiteral("\u00DB"));
    // The key goes round: the ninth byte meets "k" again.
    QCOMPARE(codes(ScrambleText(QStringLiteral("AAAAAAAAA"), SampleKey)),
             (QList<int>{'A' + 'k', 'A' + 'e', 'A' + 'l', 'A' + 'v', 'A' + 'a', 'A' + 'r',
                         'A' + 'i', 'A' + 's', 'A' + 'k'}));
}

void TestSampleFiles::recordSurvivesTheSettingsStore()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("padwell.ini"));
    QString stored;
    for (int code = 1; code <= 255; ++code)
        stored.append(QChar(code));
    Settings(file).write(SettingKey::Snapshot, stored);
    QCOMPARE(Settings(file).read(SettingKey::Snapshot, {}), stored);
}

void TestSampleFiles::recordOfThreeSamples()
{
    Installation installed({"Beta.xlsx", "alpha.xlsx", "Gamma.xlsx"});
    QDir().mkpath(installed.sample(QStringLiteral("Folder")));
    RecordSampleFiles(installed.settings, installed.programFolder());
    const QString record = installed.record();
    QCOMPARE(record.count(u'|'), 2);
    QCOMPARE(record.split(u'|'),
             (QStringList{installed.sample("alpha.xlsx"), installed.sample("Beta.xlsx"),
                          installed.sample("Gamma.xlsx")}));
    QVERIFY(installed.settings.read(SettingKey::Snapshot, {}) != record);
}

void TestSampleFiles::emptySampleFolder_data()
{
    QTest::addColumn<bool>("folderExists");
    QTest::newRow("empty folder") << true;
    QTest::newRow("no folder") << false;
}

void TestSampleFiles::emptySampleFolder()
{
    QFETCH(bool, folderExists);
    Installation installed;
    if (folderExists)
        QDir().mkpath(installed.sampleFolder());
    RecordSampleFiles(installed.settings, installed.programFolder());
    QCOMPARE(installed.settings.read(SettingKey::Snapshot, QStringLiteral("<missing>")), QString());

    ScriptedDialogs dialogs;
    FileList list;
    LoadSampleFiles(list, installed.settings, dialogs, installed.programFolder());
    QCOMPARE(list.count(), 0);
    QCOMPARE(dialogs.messages(), QStringList{OpenFolderQuestion});
}

void TestSampleFiles::loadAddsRecordedFilesOnce()
{
    Installation installed({"A.xlsx", "B.xlsx", "C.xlsx"});
    RecordSampleFiles(installed.settings, installed.programFolder());
    FileList list;
    list.append(installed.sample("B.xlsx"));
    list.append(installed.sample("c.xlsx")); // differs only in letter case
    ScriptedDialogs dialogs;
    dialogs.answers.enqueue(MessageAnswer::No);
    LoadSampleFiles(list, installed.settings, dialogs, installed.programFolder());
    QCOMPARE(list.rows(), (QStringList{installed.sample("B.xlsx"), installed.sample("c.xlsx"),
                                       installed.sample("A.xlsx"), installed.sample("C.xlsx")}));
    const ScriptedDialogs::Shown& question = dialogs.shown.last();
    QCOMPARE(question.text, OpenFolderQuestion);
    QCOMPARE(question.buttons, MessageButtons::YesNo);
    QCOMPARE(question.icon, MessageIcon::None);
    QCOMPARE(question.caption, QString()); // the application title

    // Loading again adds nothing and leaves the record alone.
    const QString record = installed.settings.read(SettingKey::Snapshot, {});
    LoadSampleFiles(list, installed.settings, dialogs, installed.programFolder());
    QCOMPARE(list.count(), 4);
    QCOMPARE(installed.settings.read(SettingKey::Snapshot, {}), record);
}

void TestSampleFiles::deletedSampleSkipped()
{
    Installation installed({"A.xlsx", "B.xlsx", "C.xlsx"});
    RecordSampleFiles(installed.settings, installed.programFolder());
    QVERIFY(QFile::remove(installed.sample("B.xlsx")));
    QFile extra(installed.sample("D.xlsx")); // arrived after the record was made
    extra.open(QIODevice::WriteOnly);
    ScriptedDialogs dialogs;
    FileList list;
    LoadSampleFiles(list, installed.settings, dialogs, installed.programFolder());
    QCOMPARE(list.rows(), (QStringList{installed.sample("A.xlsx"), installed.sample("C.xlsx")}));
    QCOMPARE(dialogs.messages(), QStringList{OpenFolderQuestion});
}

void TestSampleFiles::nonAsciiNameSurvives()
{
    const QString name = QStringLiteral("Postleitzahlen \u00FC \u65E5\u672C.xlsx");
    Installation installed({name});
    RecordSampleFiles(installed.settings, installed.programFolder());
    ScriptedDialogs dialogs;
    FileList list;
    LoadSampleFiles(list, installed.settings, dialogs, installed.programFolder());
    QCOMPARE(list.rows(), QStringList{installed.sample(name)});
}

void TestSampleFiles::answer_data()
{
    QTest::addColumn<MessageAnswer>("answer");
    QTest::addColumn<QStringList>("opened");
    QTest::newRow("yes") << MessageAnswer::Yes << QStringList{"/Samples/"};
    QTest::newRow("no") << MessageAnswer::No << QStringList{};
}

void TestSampleFiles::answer()
{
    QFETCH(MessageAnswer, answer);
    QFETCH(QStringList, opened);
    Installation installed; // nothing recorded: the question comes all the same
    ScriptedDialogs dialogs;
    dialogs.answers.enqueue(answer);
    FileList list;
    LoadSampleFiles(list, installed.settings, dialogs, installed.programFolder());
    QStringList folders;
    for (const ScriptedDialogs::Shown& shown : dialogs.shown) {
        if (shown.kind == Kind::OpenFolder)
            folders.append(shown.text.mid(installed.programFolder().size()));
    }
    QCOMPARE(folders, opened);
}

void TestSampleFiles::listContains_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("contained");
    QTest::newRow("first row") << "/a.xlsx" << true;
    QTest::newRow("last row") << "/c.xlsx" << true;
    QTest::newRow("other letter case") << "/A.xlsx" << false;
    QTest::newRow("missing") << "/d.xlsx" << false;
}

void TestSampleFiles::listContains()
{
    QFETCH(QString, text);
    QFETCH(bool, contained);
    FileList list;
    for (const char* row : {"/a.xlsx", "/b.xlsx", "/c.xlsx"})
        list.append(QString::fromLatin1(row));
    QCOMPARE(ListContains(list, text), contained);
}

QTEST_GUILESS_MAIN(TestSampleFiles)
#include "tst_samplefiles.moc"
