#include "functiontable.h"

namespace padwell::builtin::formula {

void addDateFunctions(std::vector<FunctionSpec>&)
{
}

} // namespace padwell::builtin::formula
