#pragma once

#include <QString>

namespace padwell::builtin
{

// The largest cell format number the cell index and the change store can hold
// (22 bits; the application itself allows about 64,000 cell formats).
inline constexpr int kMaxCellFormat = (1 << 22) - 1;

// The content of one stored cell, as the engine reads or writes it.
struct CellData {
    enum class Kind { Empty, Number, Text, Boolean, Error };

    Kind kind = Kind::Empty;
    double number = 0;       // Number; Boolean as 0 or 1
    QString text;            // Text; Error as its code ("#N/A")
    int style = 0;           // index into the cell formats
    bool hasFormula = false; // the value is a formula's cached result

    bool operator==(const CellData&) const = default;
};

} // namespace padwell::builtin
