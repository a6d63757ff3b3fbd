#include "sheets/calc/officelock.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace padwell::calc;

Q_DECLARE_METATYPE(QList<padwell::calc::OfficeProcessInfo>)

namespace
{

OfficeProcessInfo officeOn(const QString& profile)
{
    return {1234,
            QStringLiteral("/usr/lib/libreoffice/program/soffice.bin"),
            {QStringLiteral("/usr/lib/libreoffice/program/soffice.bin"),
             QStringLiteral("-env:UserInstallation=file://") + profile,
             QStringLiteral("--invisible")}};
}

} // namespace

class TestOfficeLock : public QObject
{
    Q_OBJECT
private slots:
    void lockFileBesideTheDocument()
    {
        QCOMPARE(LockFilePath(QStringLiteral("/data/my book.xls")),
                 QStringLiteral("/data/.~lock.my book.xls#"));
    }

    void readsTheFields()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral(".~lock.a.ods#"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(
            "Smith\\, Anna,anna,desk7,13.12.2026 04:00,file:///home/anna/.config/libreoffice/4;");
        file.close();
        const std::optional<OfficeLock> lock = ReadOfficeLock(path);
        QVERIFY(lock);
        QCOMPARE(lock->user, QStringLiteral("anna"));
        QCOMPARE(lock->host, QStringLiteral("desk7"));
        QCOMPARE(lock->profile, QStringLiteral("file:///home/anna/.config/libreoffice/4"));
        QVERIFY(!ReadOfficeLock(dir.filePath(QStringLiteral("missing"))));
    }

    void staleOrLive_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("profile");
        QTest::addColumn<QList<OfficeProcessInfo>>("running");
        QTest::addColumn<QString>("own"); // the profile of the office about to open the workbook
        QTest::addColumn<bool>("stale");

        const QString mine = QStringLiteral("file:///home/anna/p1");
        const QList<OfficeProcessInfo> none;
        const QString own = QStringLiteral("/home/anna/own");
        const QList<OfficeProcessInfo> opening{officeOn(own)};
        QTest::newRow("no office runs") << "anna"
                                        << "desk7" << mine << none << own << true;
        QTest::newRow("its office runs")
            << "anna"
            << "desk7" << mine << QList{officeOn("/home/anna/p1")} << own << false;
        QTest::newRow("its office runs, profile with a slash")
            << "anna"
            << "desk7" << mine << QList{officeOn("/home/anna/p1/")} << own << false;
        QTest::newRow("another office runs")
            << "anna"
            << "desk7" << mine << QList{officeOn("/home/anna/p2")} << own << true;
        QTest::newRow("the opening office took over its profile")
            << "anna"
            << "desk7" << mine << QList{officeOn("/home/anna/p1")} << "/home/anna/p1" << true;
        QTest::newRow("another user's lock") << "bert"
                                             << "desk7" << mine << none << own << false;
        QTest::newRow("another machine's lock") << "anna"
                                                << "desk8" << mine << none << own << false;
        QTest::newRow("no profile, another office runs")
            << "anna"
            << "desk7"
            << "" << QList{officeOn("/home/anna/p2")} << own << false;
        QTest::newRow("no profile, only the opening office") << "anna"
                                                             << "desk7"
                                                             << "" << opening << own << true;
    }

    void staleOrLive()
    {
        QFETCH(QString, user);
        QFETCH(QString, host);
        QFETCH(QString, profile);
        QFETCH(QList<OfficeProcessInfo>, running);
        QFETCH(QString, own);
        QTEST(IsStaleLock({user, host, profile}, QStringLiteral("anna"), QStringLiteral("desk7"),
                          running, own),
              "stale");
    }
};

QTEST_GUILESS_MAIN(TestOfficeLock)
#include "tst_officelock.moc"
