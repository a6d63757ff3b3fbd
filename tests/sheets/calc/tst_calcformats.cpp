// What the Calc back-end says of a format by its name, before any office is started:
// the filter it saves with, and whether it opens and saves the format at all.

#include "sheets/calc/calcformats.h"

#include <QTest>

using namespace padwell;
using namespace padwell::calc;

// Registers FormatSupport with Qt's meta-type system so it can be a QTest column and be compared
// by QTEST.
Q_DECLARE_METATYPE(padwell::FormatSupport)

class TstCalcFormats : public QObject
{
    Q_OBJECT

private slots:
    void byName_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<FormatSupport>("support");

        const FormatSupport saves = FormatSupport::OpensAndSaves;
        QTest::newRow("xls") << "a.xls"
                             << "MS Excel 97" << saves;
        // Upper-case names map as lower-case ones do, so matching on the extension ignores case.
        QTest::newRow("XLT") << "A.XLT"
                             << "MS Excel 97 Vorlage/Template" << saves;
        QTest::newRow("ods") << "a.ods"
                             << "calc8" << saves;
        QTest::newRow("xlsx") << "a.xlsx"
                              << "Calc MS Excel 2007 XML" << saves;
        QTest::newRow("xltx") << "a.xltx"
                              << "Calc MS Excel 2007 XML Template" << saves;
        QTest::newRow("xlsm") << "a.xlsm"
                              << "Calc MS Excel 2007 VBA XML" << saves;
        // A macro-enabled template is expected to use the same filter as xlsm, not a template
        // filter.
        QTest::newRow("xltm, by the macro-enabled workbook writer")
            << "a.xltm"
            << "Calc MS Excel 2007 VBA XML" << saves;
        // Only the suffix after the final dot decides, so the earlier "xlsx" is ignored.
        QTest::newRow("the last extension counts") << "/books/report.xlsx.xls"
                                                   << "MS Excel 97" << saves;
        // A format that opens but is not saved gets an empty filter name.
        QTest::newRow("xlsb: read, never written") << "a.xlsb"
                                                   << "" << FormatSupport::OpensOnly;
        QTest::newRow("XLSB") << "A.XLSB"
                              << "" << FormatSupport::OpensOnly;
        QTest::newRow("csv") << "a.csv"
                             << "" << FormatSupport::Unknown;
        // "xlsb" here is the file name itself with no dot, so no format is recognised.
        QTest::newRow("no extension") << "/books/xlsb"
                                      << "" << FormatSupport::Unknown;
    }

    void byName()
    {
        QFETCH(QString, path);
        // QTEST compares the result against the current row's column with that name.
        QTEST(CalcFilterFor(path), "filter");
        QTEST(CalcFormatSupport(path), "support");
    }
};

QTEST_GUILESS_MAIN(TstCalcFormats)
#include "tst_calcformats.moc"
