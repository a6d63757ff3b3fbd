#include "formula/cellsource.h"

#include <atomic>

namespace padwell::formula
{

quint64 CellSource::nextIdentity()
{
    static std::atomic<quint64> next{1};
    return next++;
}

} // namespace padwell::formula
