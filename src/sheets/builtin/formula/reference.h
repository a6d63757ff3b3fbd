#pragma once

#include "a1reference.h"
#include "automation.h"

namespace padwell::builtin::formula {

// The largest sheet; a whole column A:A is rows 1 to kMaxRow.
constexpr int kMaxRow = padwell::A1::MaxRows;
constexpr int kMaxColumn = padwell::A1::MaxColumns;

// A rectangle of cells on one worksheet (sheet index as the NameResolver numbers them).
struct Reference {
    int sheet = 0;
    padwell::CellArea area;

    bool operator==(const Reference&) const = default;
};

} // namespace padwell::builtin::formula
