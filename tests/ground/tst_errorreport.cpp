#include "errorreport.h"
#include "scripteddialogs.h"

#include <QTest>

using namespace padwell;
using namespace padwell::test;

class TestErrorReport : public QObject {
    Q_OBJECT
private slots:
    void reportTextIsExact()
    {
        ScriptedDialogs dialogs;
        ErrorTrap trap(dialogs, Location::ClearList);
        trap.step(100, [] {});
        trap.step(102, [] {});
        trap.step(104, [] { throw Error::typeMismatch(); });

        QCOMPARE(dialogs.shown.size(), 1);
        const auto& box = dialogs.shown.first();
        QCOMPARE(box.text, QStringLiteral("Type mismatch\r\nin Brannock2021/08/31.Form1.PushButton7_Click "
                                          "at line 104\r\rPlease email screenshot of this message to ")
                               + SupportEmail());
        QCOMPARE(box.caption, QStringLiteral("Application Error"));
        QCOMPARE(box.icon, MessageIcon::Exclamation);
        QCOMPARE(box.buttons, MessageButtons::Ok);
    }

    void trapGoesOnAfterEachFailure()
    {
        ScriptedDialogs dialogs;
        ErrorTrap trap(dialogs, Location::FormLoad);
        QStringList ran;
        trap.step(100, [&] { throw Error::overflow(); });
        trap.step(102, [&] { ran << "102"; });
        // A failing test of a conditional goes on inside the statements it guards.
        if (trap.test(104, [&]() -> bool { throw std::runtime_error("broken test"); }))
            ran << "guarded";
        if (trap.test(106, [] { return false; }))
            ran << "not reached";
        trap.step(108, [&] { throw std::bad_alloc(); });

        QCOMPARE(ran, (QStringList{"102", "guarded"}));
        QCOMPARE(trap.reportCount(), 3);
        const QStringList texts = dialogs.messages();
        QVERIFY(texts[0].startsWith("Overflow\r\n") && texts[0].contains("at line 100\r\r"));
        QVERIFY(texts[1].startsWith("broken test\r\n") && texts[1].contains("at line 104\r\r"));
        QVERIFY(texts[2].startsWith("Out of memory\r\n") && texts[2].contains("at line 108\r\r"));
    }
};

QTEST_APPLESS_MAIN(TestErrorReport)
#include "tst_errorreport.moc"
