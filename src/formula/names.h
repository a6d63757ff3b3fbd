#pragma once

#include "formula/reference.h"

#include <QList>
#include <QStringView>

#include <optional>

namespace padwell::formula
{

// What parsing needs to know of the workbook.
class NameResolver
{
public:
    virtual ~NameResolver() = default;
    // -1 when there is no such worksheet.
    virtual int sheetIndex(QStringView sheetName) const = 0;
    // A defined name (workbook or sheet scope, as seen from `sheet`) that refers to cells;
    // nothing when unknown or when it is not a plain reference.
    virtual std::optional<QList<Reference>> definedName(QStringView name, int sheet) const = 0;
};

} // namespace padwell::formula
