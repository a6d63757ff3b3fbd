#include "cli/resolveblock.h"

#include "cli/clitext.h"

namespace padwell::cli
{

Range ResolveBlock(Workbook& workbook, const BlockAddress& address)
{
    if (address.sheetName.isEmpty()) {
        std::shared_ptr<Worksheet> active = workbook.activeSheet();
        if (!active)
            throw Error(ErrorNumber::ObjectNotSupported,
                        QStringLiteral("The active sheet is not a worksheet."));
        return Range(std::move(active), address.areas);
    }
    for (const std::shared_ptr<Worksheet>& sheet : workbook.worksheets()) {
        if (sheet->name().compare(address.sheetName, Qt::CaseInsensitive) == 0)
            return Range(sheet, address.areas);
    }
    throw Error(ErrorNumber::ApplicationDefined, CliText::NoSuchWorksheet(address.sheetName));
}

} // namespace padwell::cli
