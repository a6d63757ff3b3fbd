#include "functiontable.h"

namespace padwell::builtin::formula {

void addLookupFunctions(std::vector<FunctionSpec>&)
{
}

} // namespace padwell::builtin::formula
