#include "sheets/builtin/builtinapplication.h"

#include "sheets/builtin/builtinworkbook.h"
#include "sheets/builtin/package/engineerrors.h"
#include "sheets/builtin/workbookdocument.h"

namespace padwell::builtin
{

QString BuiltinApplication::applicationName()
{
    return QStringLiteral("Padwell Workbook Engine");
}

BuiltinApplication::BuiltinApplication(InstanceViewFactory viewFactory)
    : m_viewFactory(std::move(viewFactory))
{
}

BuiltinApplication::~BuiltinApplication() = default;

QString BuiltinApplication::name() const
{
    return applicationName();
}

void BuiltinApplication::openWorkbook(const QString& path)
{
    auto document = std::make_shared<WorkbookDocument>(path);
    m_workbooks.append(std::make_shared<BuiltinWorkbook>(std::move(document)));
}

int BuiltinApplication::workbookCount() const
{
    return int(m_workbooks.size());
}

std::shared_ptr<Workbook> BuiltinApplication::workbook(int n)
{
    return builtinWorkbook(n);
}

std::shared_ptr<BuiltinWorkbook> BuiltinApplication::builtinWorkbook(int n) const
{
    if (n < 1 || n > m_workbooks.size())
        throw EngineErrors::noSuchWorkbook(n);
    return m_workbooks.at(n - 1);
}

void BuiltinApplication::setVisible(bool visible)
{
    m_visible = visible;
    if (!visible || !m_viewFactory)
        return;
    if (!m_view)
        m_view = m_viewFactory(*this);
    if (m_view)
        m_view->show(*this);
}

bool BuiltinApplication::isVisible() const
{
    return m_visible;
}

std::optional<Range> BuiltinApplication::inputRange(const QString& prompt)
{
    if (!m_view && m_viewFactory)
        m_view = m_viewFactory(*this);
    return m_view ? m_view->promptRange(prompt) : std::nullopt;
}

} // namespace padwell::builtin
