#pragma once

#include "ground/cellarea.h"
#include "ground/limits.h"

namespace padwell::formula
{

// A rectangle of cells on one worksheet (sheet index as the NameResolver numbers them).
struct Reference {
    int sheet = 0;
    padwell::CellArea area;

    bool operator==(const Reference&) const = default;
};

} // namespace padwell::formula
