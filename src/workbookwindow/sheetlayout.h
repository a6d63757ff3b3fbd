#pragma once

class QTableView;

namespace padwell::builtin
{

class SheetPart;

// Column widths, row heights, hidden rows and columns and merged cells of a sheet,
// from the file, in pixels of the grid.
namespace SheetLayout
{

// Widths in a workbook count characters of the default font's widest digit, which
// is 7 pixels in the default font (Calibri 11) at 96 dpi. A <col width> already
// holds the 5 pixels of cell padding; the sheet's default width counts characters
// only ("8.43" is the usual 64 pixels).
int columnPixels(double width);
int defaultColumnPixels(double characters);
// Heights are points; 96 dpi shows 4 pixels for 3 points.
int rowPixels(double points);

// Sizes the view's sections: default sizes for all, and explicit ones only for the
// columns and rows the file gives a size of its own (or hides), so a large sheet
// costs a few calls and no loop over its rows. Merged areas become the view's spans.
void apply(QTableView& view, const SheetPart& part);

} // namespace SheetLayout

} // namespace padwell::builtin
