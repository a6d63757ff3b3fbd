#include "ground/error.h"
#include "sheets/calc/sofficelocation.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using padwell::calc::FindSoffice;
using padwell::calc::SofficeCandidates;

class TestSofficeLocation : public QObject
{
    Q_OBJECT
private slots:
    void init() { QVERIFY(m_dir.isValid()); }

    void candidatesStartWithThePath()
    {
        const QStringList candidates = SofficeCandidates(QStringLiteral("/a/bin::/b/bin"));
        QCOMPARE(candidates.mid(0, 4), (QStringList{"/a/bin/soffice", "/a/bin/libreoffice",
                                                    "/b/bin/soffice", "/b/bin/libreoffice"}));
        for (const char* usual :
             {"/usr/lib/libreoffice/program/soffice", "/usr/bin/soffice", "/usr/bin/libreoffice"})
            QVERIFY2(candidates.contains(QLatin1String(usual)), usual);
    }

    void foundOnThePathFirst()
    {
        const QString script = makeFile(QStringLiteral("bin/soffice"), true);
        QCOMPARE(
            FindSoffice({}, m_dir.filePath(QStringLiteral("bin")) + QStringLiteral(":/usr/bin")),
            script);
    }

    void namedScriptWins()
    {
        makeFile(QStringLiteral("bin/soffice"), true);
        const QString named = makeFile(QStringLiteral("office/program/soffice"), true);
        QCOMPARE(FindSoffice(named, m_dir.filePath(QStringLiteral("bin"))), named);
    }

    void failuresSayWhy_data()
    {
        QTest::addColumn<QString>("file"); // made in the test's folder; empty: none
        QTest::addColumn<bool>("executable");
        QTest::addColumn<QString>("named"); // the setting, in the test's folder
        QTest::addColumn<QString>("description");

        QTest::newRow("named, missing")
            << QString() << false << "gone/soffice"
            << "LibreOffice was not found at %1/gone/soffice, which the setting Soffice "
               "names; install LibreOffice Calc (the package libreoffice-calc), or "
               "correct the setting.";
        QTest::newRow("named, not executable")
            << "office/soffice" << false << "office/soffice"
            << "%1/office/soffice is not an executable program, so LibreOffice "
               "cannot be started from it.";
        QTest::newRow("named, a folder")
            << QString() << false << "."
            << "%1 is not an executable program, so LibreOffice cannot be started "
               "from it.";
    }

    void failuresSayWhy()
    {
        QFETCH(QString, file);
        QFETCH(bool, executable);
        QFETCH(QString, named);
        QFETCH(QString, description);
        if (!file.isEmpty())
            makeFile(file, executable);
        const QString setting = named == QLatin1String(".") ? m_dir.path() : m_dir.filePath(named);
        try {
            FindSoffice(setting, {});
            QFAIL("no failure");
        } catch (const padwell::Error& failure) {
            QCOMPARE(failure.description(), description.arg(m_dir.path()));
        }
    }

private:
    QString makeFile(const QString& relative, bool executable)
    {
        const QString path = m_dir.filePath(relative);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot make %s", qPrintable(path));
        file.write("#!/bin/sh\n");
        file.close();
        file.setPermissions(executable ? file.permissions() | QFile::ExeOwner
                                       : QFile::ReadOwner | QFile::WriteOwner);
        return path;
    }

    QTemporaryDir m_dir;
};

QTEST_GUILESS_MAIN(TestSofficeLocation)
#include "tst_sofficelocation.moc"
