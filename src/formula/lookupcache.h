#pragma once

#include "formula/cellsource.h"

#include <QHash>

#include <memory>
#include <optional>
#include <vector>

namespace padwell::formula
{

// The columns (and rows) that VLOOKUP, MATCH and their kin search, kept between
// evaluations while the sheet's revision stays the same, with an index of their values
// for exact matches. Thousands of lookups into one table then cost one pass over it.
class LookupCache
{
public:
    struct Line {
        std::vector<Value> values;
        // Kept for later lookups: worth an index. A line read for one lookup is searched
        // from the start instead.
        bool kept = false;
        // First position of every number and every case-folded text, built on first use.
        std::optional<QHash<double, int>> numbers;
        std::optional<QHash<QString, int>> texts;
    };

    // The values of the line (one column or one row of `area` on `sheet`), from the cache
    // when the source reports an unchanged revision, otherwise read anew.
    static std::shared_ptr<Line> line(CellSource& source, int sheet, const padwell::CellArea& area);

    // The first exact position of a number or a text (any case, no wildcards), or -1.
    static int findExact(Line& line, const Value& key);
};

} // namespace padwell::formula
