#pragma once

#include <QString>

namespace padwell::builtin
{

// A shared formula is written once, in its master cell, and every other cell of the
// group uses it with its relative references moved by the cell's distance from the
// master. When the master is overwritten, another cell of the group takes over and
// needs the formula as seen from its own position.
namespace SharedFormula
{

// The formula with every relative reference (A1, B$2, C:C, 3:3) moved by `rows` and
// `columns`; absolute parts ($A, $1) stay. A reference moved off the sheet becomes
// #REF!. Strings, quoted sheet names, structured references and function names are
// left alone.
QString shifted(const QString& formula, int rows, int columns);

} // namespace SharedFormula

} // namespace padwell::builtin
