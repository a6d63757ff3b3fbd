#pragma once

// Writes held back until something reads from Calc. A walk writes cell after cell,
// row after row; each call to Calc is a round trip between processes, and Calc's own
// cost for one data-array call grows with the rows of the columns it touches (it splits
// and joins each column's cell blocks around the range). So neighbouring cells are
// held as a rectangle of rows sharing one column span, the last row possibly partial,
// and go out as one format call per format and one data-array call per rectangle. The
// outcome is the one the writes one by one would leave, failures included. A cell the
// walk leaves alone between two writes would split the run; the caller may instead
// hold it with its own content (see gapTo and addKept), when writing that back leaves
// it exactly as it was. Internal to the Calc back-end.

#include <QList>

#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/sheet/XSpreadsheet.hpp>
#include <com/sun/star/uno/Any.hxx>

#include <optional>

namespace padwell::calc
{

class PendingWrites
{
public:
    bool isEmpty() const { return m_cells.isEmpty(); }

    // Each returns false, holding nothing back, when the write does not extend the
    // run: the caller sends the run first and asks again.
    // `previous` is the format the cell has now, put back if the run is refused.
    bool addFormat(const com::sun::star::uno::Reference<com::sun::star::sheet::XSpreadsheet>& sheet,
                   int row, int column, sal_Int32 key, sal_Int32 previous);
    bool
    addContent(const com::sun::star::uno::Reference<com::sun::star::sheet::XSpreadsheet>& sheet,
               int row, int column, const com::sun::star::uno::Any& content);

    struct Position {
        int row = 0;
        int column = 0;
    };
    // The cells that would have to be held, in order, for a write to (row, column) to
    // extend the run: the rest of the run's last row and the start of the next one.
    // Nothing when the write extends the run already or cannot extend it at all.
    std::optional<QList<Position>>
    gapTo(const com::sun::star::uno::Reference<com::sun::star::sheet::XSpreadsheet>& sheet, int row,
          int column) const;
    // Holds a cell of the gap with the content it has: it goes out with its neighbours
    // but is no write of the walk's, so a refused run does not replay it.
    void addKept(int row, int column, const com::sun::star::uno::Any& content);

    // Sends the run and forgets it; `document` makes the lists of cell ranges that
    // carry the formats. Calc refuses a data array as a whole before it changes
    // anything, so a refused part is written again cell by cell in the order of the
    // writes: the first refused write throws, and nothing after it is written (the
    // formats sent ahead of the contents are put back first).
    void send(
        const com::sun::star::uno::Reference<com::sun::star::lang::XMultiServiceFactory>& document);

private:
    // At most this many cells are held (about 12 MB and their texts), so memory stays
    // bounded whatever the sheet. Each data-array call into a tall sheet costs Calc a
    // good deal besides its cells: at 50,000 rows of 10 columns, runs of 65,536 cells
    // took a fifth longer than runs of this size.
    static constexpr int MaxCells = 262144;

    struct Cell {
        std::optional<sal_Int32> format;
        sal_Int32 previousFormat = 0;
        std::optional<com::sun::star::uno::Any> content;
        bool contentFirst = false;
        bool kept = false;
    };

    // Cells are held row by row from (m_top, m_left); the first row's length fixes
    // the width once a second row begins.
    int width() const { return m_width > 0 ? m_width : int(m_cells.size()); }
    int rowOf(int index) const { return m_top + index / width(); }
    int columnOf(int index) const { return m_left + index % width(); }

    Cell* cellFor(const com::sun::star::uno::Reference<com::sun::star::sheet::XSpreadsheet>& sheet,
                  int row, int column);
    int contentPieceEnd(int from) const;
    void sendContents(int from, int to) const;
    enum class Formats { New, Previous };
    void sendFormats(
        const com::sun::star::uno::Reference<com::sun::star::lang::XMultiServiceFactory>& document,
        int from, int to, Formats which) const;
    void sendOneByOne(int from) const;

    com::sun::star::uno::Reference<com::sun::star::sheet::XSpreadsheet> m_sheet;
    int m_top = 0;
    int m_left = 0;
    int m_width = 0; // 0 while the first row is still growing
    QList<Cell> m_cells;
};

} // namespace padwell::calc
