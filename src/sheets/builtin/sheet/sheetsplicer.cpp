#include "sheets/builtin/sheet/sheetsplicer.h"

#include "ground/a1reference.h"
#include "ground/cellkey.h"
#include "ground/limits.h"
#include "sheets/builtin/sheet/cellmarkup.h"
#include "sheets/builtin/sheet/changestore.h"
#include "sheets/builtin/sheet/sharedformula.h"
#include "sheets/builtin/sheet/sheetpart.h"
#include "sheets/builtin/xml/xmlscanner.h"
#include "sheets/builtin/xml/xmltext.h"

#include <QHash>
#include <QMap>

#include <algorithm>
#include <charconv>
#include <optional>
#include <utility>
#include <vector>

namespace padwell::builtin
{

namespace
{

using Entry = SheetPart::Entry;
using Row = SheetPart::Row;

struct Cut {
    qsizetype start, end;
    QByteArray with;
};

// The s attribute of a stored cell's start tag, replaced or added.
Cut styleCut(QByteArrayView cellSpan, int style)
{
    XmlScanner scanner(cellSpan);
    XmlTag tag;
    scanner.next(tag);
    const QByteArray value = QByteArray::number(style);
    if (const auto s = tag.attribute("s")) {
        const qsizetype at = s->data() - cellSpan.data();
        return Cut{at, at + s->size(), value};
    }
    const qsizetype at = tag.qualifiedName.data() + tag.qualifiedName.size() - cellSpan.data();
    return Cut{at, at, " s=\"" + value + '"'};
}

// The type attribute and the <v> of a formula cell, for a fresh result:
// <c r="B2" t="str"><f>A2&amp;"00"</f><v>4500</v></c>. A cell with nowhere to put
// the value (<c r="B2"/>) is left alone.
void resultCuts(QByteArrayView cellSpan, const CellMarkup::Parts& parts, const QByteArray& prefix,
                const CellData& value, std::vector<Cut>& cuts)
{
    XmlScanner scanner(cellSpan);
    XmlTag tag;
    scanner.next(tag);
    if (tag.kind != XmlTag::Kind::Open)
        return;
    QByteArray type;
    QByteArray text;
    switch (value.kind) {
    case CellData::Kind::Empty:
        text = "0";
        break;
    case CellData::Kind::Number: {
        char digits[32];
        text = QByteArray(digits,
                          std::to_chars(digits, digits + sizeof digits, value.number).ptr - digits);
        break;
    }
    case CellData::Kind::Text:
        type = "str";
        text = XmlText::escapeCellText(value.text);
        break;
    case CellData::Kind::Boolean:
        type = "b";
        text = value.number != 0 ? "1" : "0";
        break;
    case CellData::Kind::Error:
        type = "e";
        text = XmlText::escapeText(value.text);
        break;
    }
    if (const auto t = tag.attribute("t")) {
        // A number's type is the default one, written out.
        const qsizetype at = t->data() - cellSpan.data();
        cuts.push_back(Cut{at, at + t->size(), type.isEmpty() ? QByteArray("n") : type});
    } else if (!type.isEmpty()) {
        cuts.push_back(Cut{tag.end - 1, tag.end - 1, " t=\"" + type + '"'});
    }
    const QByteArray element = '<' + prefix + "v>" + text + "</" + prefix + "v>";
    if (parts.valueStart >= 0)
        cuts.push_back(Cut{parts.valueStart, parts.valueEnd, element});
    else if (parts.formulaEnd >= 0)
        cuts.push_back(Cut{parts.formulaEnd, parts.formulaEnd, element});
    else
        cuts.push_back(Cut{tag.end, tag.end, element});
}

// Where a cell of `column` goes in the row: the span of the cell element stored
// there (to be replaced), or an empty span before the first cell to its right.
std::pair<qsizetype, qsizetype> placeInRow(const QByteArray& xml, const Row& row, int column)
{
    XmlScanner scanner(xml, row.start);
    XmlTag tag;
    scanner.next(tag); // the <row> itself
    int current = 0;
    while (scanner.position() < qsizetype(row.closeStart) && scanner.next(tag)) {
        if (tag.kind == XmlTag::Kind::Close || tag.kind == XmlTag::Kind::Other ||
            !sameName(tag.localName(), "c"))
            continue;
        int r = int(row.row);
        int c = current + 1;
        if (const auto ref = tag.attribute("r"))
            A1::parse(*ref, r, c);
        current = c;
        if (c > column)
            return {tag.start, tag.start};
        if (c == column) {
            const qsizetype end =
                tag.kind == XmlTag::Kind::Empty ? tag.end : scanner.skipElement(tag);
            if (end < 0)
                break;
            if (tag.kind == XmlTag::Kind::Empty)
                return {tag.start, end};
            // skipElement stops at the end tag's '<': past it to its '>'.
            XmlTag close;
            scanner.seek(end);
            scanner.next(close);
            return {tag.start, close.end};
        }
    }
    return {row.closeStart, row.closeStart};
}

// The change of each stored cell, asked in file order: a forward walk through the
// changes when the file is in key order (as written by every producer seen), a
// search otherwise.
class ChangeFinder
{
public:
    ChangeFinder(const ChangeStore& changes, bool cellsInKeyOrder)
        : m_changes(changes), m_cursor(changes), m_cellsInKeyOrder(cellsInKeyOrder)
    {
    }

    const ChangeStore::Record* find(const Entry& e)
    {
        const CellKey key = cellKey(int(e.row), int(e.column));
        return m_cellsInKeyOrder ? m_cursor.find(key) : m_changes.find(key);
    }

private:
    const ChangeStore& m_changes;
    ChangeStore::Cursor m_cursor;
    bool m_cellsInKeyOrder;
};

// The stored cells whose content was replaced (not just restyled), in file order.
class ReplacedCells
{
public:
    ReplacedCells(const SheetPart::Markup& markup, const ChangeStore& changes)
        : m_cells(markup.cells), m_finder(changes, markup.cellsInKeyOrder)
    {
        seek();
    }

    bool atEnd() const { return m_change == nullptr; }
    const Entry& cell() const { return m_cells[m_next]; }
    const ChangeStore::Record& change() const { return *m_change; }
    void next()
    {
        ++m_next;
        seek();
    }

private:
    void seek()
    {
        m_change = nullptr;
        for (; m_next < m_cells.size(); ++m_next) {
            const ChangeStore::Record* change = m_finder.find(m_cells[m_next]);
            if (change && !change->styleOnly) {
                m_change = change;
                return;
            }
        }
    }

    const std::vector<Entry>& m_cells;
    ChangeFinder m_finder;
    size_t m_next = 0;
    const ChangeStore::Record* m_change = nullptr;
};

// The original bytes with stretches of them replaced, in order, handed to the sink
// in pieces of about kPiece bytes, so a saved sheet never exists whole in memory
// next to the original. A long unchanged stretch goes to the sink as it is.
class SplicedOutput
{
public:
    SplicedOutput(const QByteArray& original, const SheetSplicer::Sink& sink)
        : m_original(original), m_sink(sink)
    {
        m_out.reserve(kPiece + 4096);
    }

    // The original bytes from `start` to `end` are replaced by what `write` appends
    // to the buffer it is given.
    template <typename Write> void replace(qsizetype start, qsizetype end, Write write)
    {
        if (start > m_cursor)
            copy(m_cursor, start);
        write(m_out);
        m_cursor = std::max(m_cursor, end);
        if (m_out.size() >= kPiece)
            flush();
    }

    void finish()
    {
        copy(m_cursor, m_original.size());
        flush();
    }

private:
    static constexpr qsizetype kPiece = 256 * 1024;

    void flush()
    {
        if (!m_out.isEmpty())
            m_sink(m_out);
        m_out.resize(0);
    }

    void copy(qsizetype from, qsizetype to)
    {
        if (to - from >= kPiece) {
            flush();
            m_sink(QByteArrayView(m_original).sliced(from, to - from));
        } else {
            m_out.append(m_original.constData() + from, to - from);
        }
    }

    const QByteArray& m_original;
    const SheetSplicer::Sink& m_sink;
    QByteArray m_out;
    qsizetype m_cursor = 0; // the original bytes before it are written or replaced
};

// An overwritten shared-formula master hands its formula to the first remaining
// cell of its group, moved to that cell's position, with the group's new span.
struct OrphanedGroup {
    int row = 0, column = 0; // the master's
    QString text;
    std::optional<size_t> heir; // index into the part's cells
    CellArea span{MaxRows + 1, MaxColumns + 1, 0, 0};
};

// The moved master formula of each heir, by its index into the part's cells.
using HeirFormulas = QHash<size_t, QByteArray>;

// One write of a part. Every change of the original bytes is gathered as an edit
// first, except the stored cells whose content was replaced: those are generated
// straight into the output while the edits are merged in, so a million changed
// cells need neither a million edits nor a million buffers.
class Splice
{
public:
    Splice(const SheetPart& part, const SheetSplicer::Results& results)
        : m_part(part), m_markup(part.markup()), m_changes(part.changes()), m_results(results)
    {
    }

    void write(const SheetSplicer::Sink& sink);

private:
    struct Edit {
        qsizetype start;
        qsizetype end;
        CellKey order; // of edits at one place, the lower goes first
        QByteArray bytes;
    };

    HeirFormulas heirFormulas() const;
    void editKeptCells(const HeirFormulas& heirFormulas);
    // The changed cells where none was stored, in key order.
    QMap<CellKey, CellData> addedCells() const;
    void editDimension();
    void editAddedCells(const QMap<CellKey, CellData>& added);
    void stream(const SheetSplicer::Sink& sink);

    QHash<QByteArray, OrphanedGroup> orphanedGroups() const;
    void findHeirs(QHash<QByteArray, OrphanedGroup>& groups) const;
    QByteArray rewrittenCell(QByteArrayView cellSpan, const ChangeStore::Record* restyled,
                             const QByteArray* heirFormula, const FormulaResult& result) const;
    Edit intoStoredRow(const Row& row, CellKey key, QByteArray xml) const;
    void editEmptyRows(const QMap<size_t, QByteArray>& cellsOfRow);
    void editNewRows(const QMap<int, QByteArray>& cellsOfRow);

    const SheetPart& m_part;
    const SheetPart::Markup m_markup;
    const ChangeStore& m_changes;
    const SheetSplicer::Results& m_results;
    std::vector<Edit> m_edits;
    qsizetype m_changedStored = 0; // stored cells met with a change by editKeptCells
};

void Splice::write(const SheetSplicer::Sink& sink)
{
    editKeptCells(heirFormulas());
    const QMap<CellKey, CellData> added = addedCells();
    if (!added.isEmpty()) {
        editDimension();
        editAddedCells(added);
    }
    stream(sink);
}

// <c r="A2"><f t="shared" ref="A2:A9" si="0">B2*2</f><v>4</v></c> overwritten:
// its group, by si.
QHash<QByteArray, OrphanedGroup> Splice::orphanedGroups() const
{
    QHash<QByteArray, OrphanedGroup> groups;
    for (const Entry& e : m_markup.cells) {
        if (!(e.flags & SheetPart::SharedMaster))
            continue;
        const ChangeStore::Record* change = m_changes.find(cellKey(int(e.row), int(e.column)));
        if (change && !change->styleOnly) {
            const CellMarkup::Parts parts = CellMarkup::read(m_part.span(e), true);
            if (parts.formula && parts.formula->type == "shared") {
                OrphanedGroup group;
                group.row = int(e.row);
                group.column = int(e.column);
                group.text = parts.formula->text;
                groups.insert(parts.formula->si, group);
            }
        }
    }
    return groups;
}

// The remaining cells of each group (<c r="A3"><f t="shared" si="0"/>): the first
// becomes the heir, and all of them make the group's new span.
void Splice::findHeirs(QHash<QByteArray, OrphanedGroup>& groups) const
{
    const std::vector<Entry>& cells = m_markup.cells;
    for (size_t i = 0; i < cells.size(); ++i) {
        const Entry& e = cells[i];
        const ChangeStore::Record* change = m_changes.find(cellKey(int(e.row), int(e.column)));
        if (!(e.flags & SheetPart::HasFormula) || (e.flags & SheetPart::SharedMaster) ||
            (change && !change->styleOnly))
            continue;
        const CellMarkup::Parts parts = CellMarkup::read(m_part.span(e), false);
        if (!parts.formula || parts.formula->type != "shared")
            continue;
        auto group = groups.find(parts.formula->si);
        if (group == groups.end())
            continue;
        if (!group->heir ||
            cellKey(int(e.row), int(e.column)) <
                cellKey(int(cells[*group->heir].row), int(cells[*group->heir].column)))
            group->heir = i;
        group->span.top = std::min(group->span.top, int(e.row));
        group->span.bottom = std::max(group->span.bottom, int(e.row));
        group->span.left = std::min(group->span.left, int(e.column));
        group->span.right = std::max(group->span.right, int(e.column));
    }
}

HeirFormulas Splice::heirFormulas() const
{
    QHash<QByteArray, OrphanedGroup> orphaned = orphanedGroups();
    if (!orphaned.isEmpty())
        findHeirs(orphaned);
    const QByteArray& p = m_markup.prefix;
    HeirFormulas formulas;
    for (auto it = orphaned.cbegin(); it != orphaned.cend(); ++it) {
        if (!it->heir)
            continue;
        const Entry& heir = m_markup.cells[*it->heir];
        const QString moved = SharedFormula::shifted(it->text, int(heir.row) - it->row,
                                                     int(heir.column) - it->column);
        const QByteArray ref = A1::cellNameLatin1(it->span.top, it->span.left) + ':' +
                               A1::cellNameLatin1(it->span.bottom, it->span.right);
        formulas.insert(*it->heir, '<' + p + "f t=\"shared\" ref=\"" + ref + "\" si=\"" + it.key() +
                                       "\">" + XmlText::escapeText(moved) + "</" + p + "f>");
    }
    return formulas;
}

// The stored cells that stay but whose bytes change: a new style, an heir's moved
// master formula, or a formula's cached result cleared or written afresh.
void Splice::editKeptCells(const HeirFormulas& heirFormulas)
{
    const bool hasLockedAreas = m_part.hasLockedAreas();
    ChangeFinder changes(m_changes, m_markup.cellsInKeyOrder);
    for (size_t i = 0; i < m_markup.cells.size(); ++i) {
        const Entry& e = m_markup.cells[i];
        const ChangeStore::Record* changed = changes.find(e);
        if (changed)
            ++m_changedStored;
        if (changed && !changed->styleOnly)
            continue; // regenerated while streaming
        const auto heir = heirFormulas.constFind(i);
        FormulaResult result;
        if (m_results && ((e.flags & SheetPart::HasFormula) ||
                          (hasLockedAreas && m_part.lockedArea(int(e.row), int(e.column)))))
            result = m_results(int(e.row), int(e.column));
        if (heir == heirFormulas.constEnd() && result.action == FormulaResult::Action::Keep &&
            !changed)
            continue;
        m_edits.push_back(
            Edit{e.offset, qsizetype(e.offset) + e.length, cellKey(int(e.row), int(e.column)),
                 rewrittenCell(m_part.span(e), changed,
                               heir == heirFormulas.constEnd() ? nullptr : &*heir, result)});
    }
}

// <c r="B3"><f t="shared" si="0"/><v>8</v></c> keeps its element with its cached
// <v> cleared or written afresh; an heir's <f> is replaced by the moved master
// formula.
QByteArray Splice::rewrittenCell(QByteArrayView cellSpan, const ChangeStore::Record* restyled,
                                 const QByteArray* heirFormula, const FormulaResult& result) const
{
    const CellMarkup::Parts parts = CellMarkup::read(cellSpan, false);
    std::vector<Cut> cuts;
    if (restyled)
        cuts.push_back(styleCut(cellSpan, int(restyled->style)));
    if (heirFormula && parts.formulaStart >= 0)
        cuts.push_back(Cut{parts.formulaStart, parts.formulaEnd, *heirFormula});
    if (result.action == FormulaResult::Action::Clear && parts.valueStart >= 0)
        cuts.push_back(Cut{parts.valueStart, parts.valueEnd, {}});
    if (result.action == FormulaResult::Action::Write)
        resultCuts(cellSpan, parts, m_markup.prefix, result.value, cuts);
    std::sort(cuts.begin(), cuts.end(),
              [](const Cut& a, const Cut& b) { return a.start < b.start; });
    QByteArray rewritten;
    qsizetype cursor = 0;
    for (const Cut& cut : cuts) {
        rewritten += cellSpan.sliced(cursor, cut.start - cursor);
        rewritten += cut.with;
        cursor = cut.end;
    }
    rewritten += cellSpan.sliced(cursor);
    return rewritten;
}

// Looked for only when some changed cell was not met among the stored ones: looking
// each changed cell up in hash order would cost a cache-missing search per cell.
QMap<CellKey, CellData> Splice::addedCells() const
{
    QMap<CellKey, CellData> added;
    if (m_changedStored < m_changes.size()) {
        m_changes.forEach([&](const ChangeStore::Record& r) {
            if (!m_part.isStored(cellKeyRow(r.key), cellKeyColumn(r.key)))
                added.insert(r.key, m_changes.data(r));
        });
    }
    return added;
}

// Cells added outside the stored span widen the declared one: <dimension ref="A1:C9"/>.
void Splice::editDimension()
{
    if (m_markup.dimensionStart < 0)
        return;
    const CellArea used = m_part.usedRange();
    m_edits.push_back(Edit{m_markup.dimensionStart, m_markup.dimensionEnd, 0,
                           A1::cellNameLatin1(used.top, used.left) + ':' +
                               A1::cellNameLatin1(used.bottom, used.right)});
}

// Cells written where none was stored: into their row, before the first cell to
// their right, or in a new row before the first row below them.
void Splice::editAddedCells(const QMap<CellKey, CellData>& added)
{
    if (m_markup.sheetDataOpenEnd < 0)
        return;
    const std::vector<Row>& rows = m_markup.rows;
    QMap<int, QByteArray> newRows;
    QMap<size_t, QByteArray> intoEmptyRows;
    for (auto it = added.cbegin(); it != added.cend(); ++it) {
        const int row = cellKeyRow(it.key());
        QByteArray xml;
        CellMarkup::append(xml, m_markup.prefix, row, cellKeyColumn(it.key()), it.value());
        const auto existing = std::find_if(rows.begin(), rows.end(),
                                           [row](const Row& r) { return int(r.row) == row; });
        if (existing == rows.end())
            newRows[row] += xml;
        else if (existing->empty)
            intoEmptyRows[size_t(existing - rows.begin())] += xml;
        else
            m_edits.push_back(intoStoredRow(*existing, it.key(), std::move(xml)));
    }
    editEmptyRows(intoEmptyRows);
    editNewRows(newRows);
}

Splice::Edit Splice::intoStoredRow(const Row& row, CellKey key, QByteArray xml) const
{
    const int column = cellKeyColumn(key);
    if (row.bareCells) {
        // The row holds cells the index left out: its markup says where the new cell
        // goes, and whether it takes the place of one of them.
        const auto [start, end] = placeInRow(m_markup.xml, row, column);
        return Edit{start, end, key, std::move(xml)};
    }
    qsizetype at = row.closeStart;
    for (const Entry& e : m_markup.cells) {
        if (int(e.row) == int(row.row) && int(e.column) > column && e.offset > row.start &&
            e.offset < at)
            at = e.offset;
    }
    return Edit{at, at, key, std::move(xml)};
}

// <row r="4"/> opened up: <row r="4"><c r="B4">...</c></row>.
void Splice::editEmptyRows(const QMap<size_t, QByteArray>& cellsOfRow)
{
    const QByteArray& p = m_markup.prefix;
    for (auto it = cellsOfRow.cbegin(); it != cellsOfRow.cend(); ++it) {
        const Row& r = m_markup.rows[it.key()];
        m_edits.push_back(Edit{r.closeStart, qsizetype(r.closeStart) + 2, cellKey(int(r.row), 0),
                               '>' + it.value() + "</" + p + "row>"});
    }
}

// A new row goes before the first stored row below it, or at the end of <sheetData>
// (opening up <sheetData/>).
void Splice::editNewRows(const QMap<int, QByteArray>& cellsOfRow)
{
    const QByteArray& p = m_markup.prefix;
    QByteArray atEnd;
    for (auto it = cellsOfRow.cbegin(); it != cellsOfRow.cend(); ++it) {
        const QByteArray rowXml = '<' + p + "row r=\"" + QByteArray::number(it.key()) + "\">" +
                                  it.value() + "</" + p + "row>";
        qsizetype at = -1;
        for (const Row& r : m_markup.rows) {
            if (int(r.row) > it.key() && (at < 0 || qsizetype(r.start) < at))
                at = r.start;
        }
        if (at >= 0)
            m_edits.push_back(Edit{at, at, cellKey(it.key(), 0), rowXml});
        else
            atEnd += rowXml;
    }
    if (atEnd.isEmpty())
        return;
    const qsizetype close = m_markup.sheetDataCloseStart;
    if (m_markup.sheetDataEmpty)
        m_edits.push_back(
            Edit{close, close + 2, ~CellKey(0), '>' + atEnd + "</" + p + "sheetData>"});
    else
        m_edits.push_back(Edit{close, close, ~CellKey(0), atEnd});
}

// The edits and the replaced stored cells, merged in file order; of an edit and a
// cell at one place, the lower key goes first, as among the edits.
void Splice::stream(const SheetSplicer::Sink& sink)
{
    std::sort(m_edits.begin(), m_edits.end(), [](const Edit& a, const Edit& b) {
        return a.start != b.start ? a.start < b.start : a.order < b.order;
    });
    SplicedOutput output(m_markup.xml, sink);
    ReplacedCells replaced(m_markup, m_changes);
    size_t nextEdit = 0;
    while (nextEdit < m_edits.size() || !replaced.atEnd()) {
        bool takeReplaced = nextEdit == m_edits.size();
        if (!takeReplaced && !replaced.atEnd()) {
            const Entry& e = replaced.cell();
            const Edit& other = m_edits[nextEdit];
            takeReplaced = qsizetype(e.offset) != other.start
                               ? qsizetype(e.offset) < other.start
                               : cellKey(int(e.row), int(e.column)) < other.order;
        }
        if (takeReplaced) {
            const Entry& e = replaced.cell();
            output.replace(e.offset, qsizetype(e.offset) + e.length, [&](QByteArray& out) {
                CellMarkup::append(out, m_markup.prefix, int(e.row), int(e.column),
                                   m_changes.data(replaced.change()));
            });
            replaced.next();
        } else {
            const Edit& edit = m_edits[nextEdit++];
            output.replace(edit.start, edit.end, [&](QByteArray& out) { out += edit.bytes; });
        }
    }
    output.finish();
}

} // namespace

void SheetSplicer::write(const Results& results, const Sink& sink) const
{
    Splice(m_part, results).write(sink);
}

} // namespace padwell::builtin
