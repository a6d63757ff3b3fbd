#include "engine/cellblock.h"

namespace padwell
{

std::optional<Range> SelectCellBlock(Application& instance)
{
    try {
        std::optional<Range> block =
            instance.inputRange(QStringLiteral("Highlight a block of cells with mouse"));
        if (block && (block->areas().isEmpty() || !block->sheetPointer()))
            return std::nullopt;
        return block;
    } catch (...) {
        return std::nullopt;
    }
}

} // namespace padwell
