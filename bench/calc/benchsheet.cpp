#include "benchsheet.h"

#include "engine/zerotransforms.h"
#include "sheets/calc/sheetband.h"
#include "sheets/calc/unostrings.h"

#include <QFile>
#include <QTextStream>

#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/lang/Locale.hpp>
#include <com/sun/star/sheet/XCellRangeData.hpp>
#include <com/sun/star/util/XNumberFormatsSupplier.hpp>

namespace padwell::calc::bench
{

using namespace com::sun::star;
using com::sun::star::uno::Reference;

void WriteBenchSheet(const QString& path, int rows, int columns, bool stray)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    QTextStream out(&file);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
           "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
           "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" office:version=\"1.2\" "
           "office:mimetype=\"application/vnd.oasis.opendocument.spreadsheet\">"
           "<office:body><office:spreadsheet><table:table table:name=\"Bench\">";
    for (int row = 0; row < rows; ++row) {
        out << "<table:table-row>";
        for (int column = 0; column < columns; ++column) {
            const int n = row * columns + column;
            if (n % 10 == 9)
                out << "<table:table-cell office:value-type=\"float\" office:value=\"" << n
                    << "\"/>";
            else
                out << "<table:table-cell office:value-type=\"string\"><text:p>00" << n
                    << "</text:p></table:table-cell>";
        }
        out << "</table:table-row>";
    }
    if (stray) {
        constexpr int LastRow = 1048576;
        constexpr int LastColumn = 16384;
        if (LastRow - rows > 1)
            out << "<table:table-row table:number-rows-repeated=\"" << LastRow - rows - 1 << "\">"
                << "<table:table-cell table:number-columns-repeated=\"" << LastColumn
                << "\"/></table:table-row>";
        out << "<table:table-row><table:table-cell table:number-columns-repeated=\""
            << LastColumn - 1 << "\"/>"
            << "<table:table-cell office:value-type=\"float\" "
               "office:value=\"1000\"/></table:table-row>";
    }
    out << "</table:table></office:spreadsheet></office:body></office:document>\n";
}

void RemoveTwoLeadingZerosInBulk(const Reference<sheet::XSpreadsheetDocument>& document,
                                 const Reference<sheet::XSpreadsheet>& sheet, int rows, int columns)
{
    const Reference<table::XCellRange> range =
        sheet->getCellRangeByPosition(0, 0, columns - 1, rows - 1);
    const Reference<sheet::XCellRangeData> data(range, uno::UNO_QUERY_THROW);
    uno::Sequence<uno::Sequence<uno::Any>> cells = data->getDataArray();
    for (uno::Sequence<uno::Any>& row : cells) {
        for (uno::Any& cell : row) {
            rtl::OUString text;
            double number = 0;
            const QString shown =
                (cell >>= number) ? PlainNumberText(number) : toQString((cell >>= text, text));
            cell <<= toOUString(RemoveLeadingZeros(shown, 2));
        }
    }
    const sal_Int32 textKey =
        Reference<util::XNumberFormatsSupplier>(document, uno::UNO_QUERY_THROW)
            ->getNumberFormats()
            ->queryKey("@", lang::Locale(), false);
    Reference<beans::XPropertySet>(range, uno::UNO_QUERY_THROW)
        ->setPropertyValue("NumberFormat", uno::Any(textKey));
    data->setDataArray(cells);
}

} // namespace padwell::calc::bench
