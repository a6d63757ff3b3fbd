#include "calcworkbook.h"

#include "unoerror.h"

#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/container/XNamed.hpp>
#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/sheet/XSpreadsheetView.hpp>

namespace padwell::calc {

using namespace com::sun::star;
using com::sun::star::uno::Reference;

CalcWorkbook::CalcWorkbook(std::shared_ptr<CalcDocument> document, QString name)
    : m_document(std::move(document)), m_name(std::move(name))
{
}

QList<std::shared_ptr<CalcWorksheet>> CalcWorkbook::calcSheets()
{
    return Guarded([&] {
        const Reference<container::XIndexAccess> sheets(m_document->document()->getSheets(), uno::UNO_QUERY_THROW);
        QList<std::shared_ptr<CalcWorksheet>> current;
        for (sal_Int32 i = 0, count = sheets->getCount(); i < count; ++i) {
            const Reference<sheet::XSpreadsheet> sheet(sheets->getByIndex(i), uno::UNO_QUERY_THROW);
            const QString name = toQString(Reference<container::XNamed>(sheet, uno::UNO_QUERY_THROW)->getName());
            std::shared_ptr<CalcWorksheet> known;
            for (const std::shared_ptr<CalcWorksheet>& old : std::as_const(m_sheets))
                if (old->name() == name)
                    known = old;
            current.append(known ? known : std::make_shared<CalcWorksheet>(m_document, sheet, name));
        }
        m_sheets = current;
        return current;
    });
}

QList<std::shared_ptr<Worksheet>> CalcWorkbook::worksheets()
{
    QList<std::shared_ptr<Worksheet>> sheets;
    for (const std::shared_ptr<CalcWorksheet>& sheet : calcSheets())
        sheets.append(sheet);
    return sheets;
}

std::shared_ptr<CalcWorksheet> CalcWorkbook::worksheetNamed(const QString& name)
{
    for (const std::shared_ptr<CalcWorksheet>& sheet : calcSheets())
        if (sheet->name() == name)
            return sheet;
    return nullptr;
}

std::shared_ptr<Worksheet> CalcWorkbook::activeSheet()
{
    return Guarded([&]() -> std::shared_ptr<Worksheet> {
        // Typed input moves the view; the active sheet is the one the document had.
        m_document->restoreView();
        const Reference<frame::XController> controller = m_document->model()->getCurrentController();
        const Reference<sheet::XSpreadsheetView> view(controller, uno::UNO_QUERY);
        // A document loaded without a view has no active sheet of its own: as a file
        // opened in Calc would, it shows its first sheet.
        if (!view.is()) {
            const QList<std::shared_ptr<CalcWorksheet>> sheets = calcSheets();
            return sheets.isEmpty() ? nullptr : sheets.first();
        }
        const Reference<container::XNamed> active(view->getActiveSheet(), uno::UNO_QUERY_THROW);
        return worksheetNamed(toQString(active->getName()));
    });
}

} // namespace padwell::calc
