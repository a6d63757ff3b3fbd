#include "functiontable.h"

namespace padwell::builtin::formula {

void addConditionalFunctions(std::vector<FunctionSpec>&)
{
}

} // namespace padwell::builtin::formula
