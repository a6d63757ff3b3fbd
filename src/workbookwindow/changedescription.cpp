#include "workbookwindow/changedescription.h"

#include "sheets/builtin/workbookdocument.h"
#include "workbookwindow/windowtexts.h"

namespace padwell::builtin
{

namespace
{

QString holdingOf(const WorkbookDocument& document, const std::optional<CellData>& data)
{
    if (!data)
        return WindowText::HoldsNothing;
    if (data->hasFormula)
        return WindowText::HoldsFormula;
    switch (data->kind) {
    case CellData::Kind::Empty:
        return WindowText::HoldsNothing;
    case CellData::Kind::Number:
        return document.styles().numberFormat(data->style).isDateTime() ? WindowText::HoldsDate
                                                                        : WindowText::HoldsNumber;
    case CellData::Kind::Text:
        return WindowText::HoldsText;
    case CellData::Kind::Boolean:
        return WindowText::HoldsBoolean;
    case CellData::Kind::Error:
        return WindowText::HoldsError;
    }
    return {};
}

QString formatOf(const WorkbookDocument& document, const std::optional<CellData>& data)
{
    const numberformat::NumberFormat& format =
        document.styles().numberFormat(data ? data->style : 0);
    if (format.isGeneral())
        return WindowText::GeneralFormat;
    if (format.isText())
        return WindowText::TextFormat;
    return WindowText::numberFormat(format.code());
}

} // namespace

ChangeTexts DescribeChange(const WorkbookDocument& document, const CellChange& change)
{
    if (change.oldText != change.newText)
        return {change.oldText, change.newText};
    const std::optional<CellData> before =
        document.originalCell(change.sheet, change.row, change.column);
    const std::optional<CellData> now = document.cell(change.sheet, change.row, change.column);
    QString was = holdingOf(document, before);
    QString is = holdingOf(document, now);
    if (was == is) {
        was = WindowText::withFormat(was, formatOf(document, before));
        is = WindowText::withFormat(is, formatOf(document, now));
    }
    return {WindowText::holding(change.oldText, was), WindowText::holding(change.newText, is)};
}

} // namespace padwell::builtin
