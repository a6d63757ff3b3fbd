#pragma once

#include "automation.h"

namespace padwell::builtin::formula {

// The largest sheet the file format allows; a whole column A:A is rows 1 to kMaxRow.
constexpr int kMaxRow = 1048576;
constexpr int kMaxColumn = 16384;

// A rectangle of cells on one worksheet (sheet index as the NameResolver numbers them).
struct Reference {
    int sheet = 0;
    padwell::CellArea area;

    bool operator==(const Reference&) const = default;
};

} // namespace padwell::builtin::formula
