#include "sheets/builtin/builtinworkbook.h"

#include "sheets/builtin/builtinworksheet.h"
#include "sheets/builtin/package/engineerrors.h"
#include "sheets/builtin/workbookdocument.h"

#include <QFileInfo>

namespace padwell::builtin
{

BuiltinWorkbook::BuiltinWorkbook(std::shared_ptr<WorkbookDocument> document)
    : m_document(std::move(document))
{
    for (int i = 0; i < m_document->sheets().size(); ++i)
        m_sheets.append(m_document->sheets().at(i).kind == SheetKind::Worksheet
                            ? std::make_shared<BuiltinWorksheet>(m_document, i)
                            : nullptr);
}

QString BuiltinWorkbook::name() const
{
    return m_document->fileName();
}

QList<std::shared_ptr<Worksheet>> BuiltinWorkbook::worksheets()
{
    QList<std::shared_ptr<Worksheet>> list;
    for (const auto& sheet : std::as_const(m_sheets))
        if (sheet)
            list.append(sheet);
    return list;
}

std::shared_ptr<Worksheet> BuiltinWorkbook::activeSheet()
{
    const int active = m_document->activeSheetIndex();
    if (active < 0 || active >= m_sheets.size())
        throw EngineErrors::activeSheetNotWorksheet(m_document->path(), QString());
    if (!m_sheets.at(active))
        throw EngineErrors::activeSheetNotWorksheet(m_document->path(),
                                                    m_document->sheets().at(active).name);
    return m_sheets.at(active);
}

bool BuiltinWorkbook::canSaveAs(const QString& target) const
{
    return QFileInfo(target).suffix().compare(QFileInfo(m_document->path()).suffix(),
                                              Qt::CaseInsensitive) == 0;
}

void BuiltinWorkbook::saveAs(const QString& target)
{
    if (!canSaveAs(target))
        throw EngineErrors::otherFormat(target, QFileInfo(m_document->path()).suffix());
    m_document->saveAs(target, WorkbookDocument::AfterSave::Close);
}

std::shared_ptr<BuiltinWorksheet> BuiltinWorkbook::worksheetAt(int sheetIndex) const
{
    return sheetIndex >= 0 && sheetIndex < m_sheets.size() ? m_sheets.at(sheetIndex) : nullptr;
}

} // namespace padwell::builtin
