#pragma once

// Writes held back until something reads from Calc. A walk writes cell after cell
// along a row; each call to Calc is a round trip between processes that costs far
// more than Calc's own work, so a run of neighbouring cells goes out as one
// data-array call and one format call per format. The outcome is the one the writes
// one by one would leave, failures included. Internal to the Calc back-end.

#include <QList>

#include <com/sun/star/sheet/XSpreadsheet.hpp>
#include <com/sun/star/uno/Any.hxx>

#include <optional>

namespace padwell::calc {

class PendingWrites {
public:
    bool isEmpty() const { return m_cells.isEmpty(); }

    // Each returns false, holding nothing back, when the write does not extend the
    // run: the caller sends the run first and asks again.
    bool addFormat(const com::sun::star::uno::Reference<com::sun::star::sheet::XSpreadsheet>& sheet, int row,
                   int column, sal_Int32 key);
    bool addContent(const com::sun::star::uno::Reference<com::sun::star::sheet::XSpreadsheet>& sheet, int row,
                    int column, const com::sun::star::uno::Any& content);

    // Sends the run and forgets it. Calc refuses a data array as a whole before it
    // changes anything, so a refused part is written again cell by cell in the order
    // of the writes: the first refused write throws, and nothing after it is written.
    void send();

private:
    struct Cell {
        std::optional<sal_Int32> format;
        std::optional<com::sun::star::uno::Any> content;
        bool contentFirst = false;
    };

    Cell* cellFor(const com::sun::star::uno::Reference<com::sun::star::sheet::XSpreadsheet>& sheet, int row,
                  int column);
    void sendFormats(int from, int to) const;
    void sendOneByOne(int from) const;

    com::sun::star::uno::Reference<com::sun::star::sheet::XSpreadsheet> m_sheet;
    int m_row = 0;
    int m_firstColumn = 0;
    QList<Cell> m_cells;  // columns m_firstColumn onwards
};

} // namespace padwell::calc
