#pragma once

#include "formula/names.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace pugi
{
class xml_node;
}

namespace padwell::builtin
{

// The workbook's sheet names and defined names (<definedNames> of the workbook
// part), as formulas see them. A name counts only when it refers to cells
// ('Sheet 1'!$A$1:$B$9, Data!$A:$A, several of them joined by commas); a constant,
// a formula or a reference into another workbook is not one.
class DefinedNames : public formula::NameResolver
{
public:
    DefinedNames() = default;
    // `sheetNames` in workbook order; `worksheets` tells which of them are worksheets.
    DefinedNames(const QList<QString>& sheetNames, const QList<bool>& worksheets,
                 const pugi::xml_node& workbook);

    int sheetIndex(QStringView sheetName) const override;
    std::optional<QList<formula::Reference>> definedName(QStringView name,
                                                         int sheet) const override;

    // The cells a defined name's text refers to, or nothing when it is not a plain
    // reference.
    std::optional<QList<formula::Reference>> references(QStringView text) const;

private:
    struct Name {
        int scope = -1; // the sheet index of a local name; -1 for the workbook
        std::optional<QList<formula::Reference>> cells;
    };
    QList<QString> m_sheetNames;
    QList<bool> m_worksheets;
    QHash<QString, QList<Name>> m_names; // by upper-case name
};

} // namespace padwell::builtin
