#include "functiontable.h"

#include <QHash>
#include <QString>

namespace padwell::builtin::formula {
namespace {

struct Index {
    std::vector<FunctionSpec> specs;
    QHash<QString, int> byName;

    Index()
    {
        addLogicalFunctions(specs);
        addMathFunctions(specs);
        addStatisticalFunctions(specs);
        addTextFunctions(specs);
        addLookupFunctions(specs);
        addInformationFunctions(specs);
        addDateFunctions(specs);
        addConditionalFunctions(specs);
        for (size_t i = 0; i < specs.size(); ++i)
            byName.insert(QLatin1String(specs[i].name), int(i));
    }
};

const Index& index()
{
    static const Index instance;
    return instance;
}

} // namespace

int FunctionTable::indexOf(QStringView name)
{
    return index().byName.value(name.toString(), -1);
}

const FunctionSpec& FunctionTable::at(int i)
{
    return index().specs[size_t(i)];
}

} // namespace padwell::builtin::formula
