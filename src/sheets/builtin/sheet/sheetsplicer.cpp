#include "sheets/builtin/sheet/sheetsplicer.h"

#include "ground/a1reference.h"
#include "ground/cellkey.h"
#include "sheets/builtin/sheet/cellmarkup.h"
#include "sheets/builtin/sheet/sharedformula.h"
#include "sheets/builtin/xml/xmlscanner.h"
#include "sheets/builtin/xml/xmltext.h"

#include <QHash>
#include <QMap>

#include <algorithm>
#include <charconv>
#include <vector>

namespace padwell::builtin
{

namespace
{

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

} // namespace

// Where a cell of `column` goes in the row: the span of the cell element stored
// there (to be replaced), or an empty span before the first cell to its right.
std::pair<qsizetype, qsizetype> SheetSplicer::placeInRow(const SheetPart& s,
                                                         const SheetPart::Row& row, int column)
{
    XmlScanner scanner(s.markup().xml, row.start);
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

void SheetSplicer::write(const Results& results,
                         const std::function<void(QByteArrayView)>& sink) const
{
    const SheetPart& s = m_part;
    const SheetPart::Markup m = s.markup();
    const ChangeStore& changes = s.changes();
    using Entry = SheetPart::Entry;
    using Row = SheetPart::Row;
    struct Edit {
        qsizetype start;
        qsizetype end;
        CellKey order;
        QByteArray bytes;
        const ChangeStore::Record* cell = nullptr;
    };
    std::vector<Edit> edits;
    // The change of each stored cell, asked in file order: a forward walk through
    // the changes when the file is in key order (as written by every producer seen),
    // a search otherwise.
    auto changeFinder = [&] {
        return [&changes, cellsInKeyOrder = m.cellsInKeyOrder,
                cursor = ChangeStore::Cursor(changes)](const Entry& e) mutable {
            const CellKey k = cellKey(e.row, e.column);
            return cellsInKeyOrder ? cursor.find(k) : changes.find(k);
        };
    };
    const QByteArray& p = m.prefix;

    // An overwritten shared-formula master hands its formula to the first remaining
    // cell of its group, moved to that cell's position, with the group's new span.
    struct Group {
        int row = 0, column = 0;
        QString text;
        std::optional<size_t> heir;
        CellArea span{MaxRows + 1, MaxColumns + 1, 0, 0};
    };
    QHash<QByteArray, Group> orphaned;
    for (const Entry& e : m.cells) {
        if (!(e.flags & SheetPart::SharedMaster))
            continue;
        const ChangeStore::Record* change = changes.find(cellKey(e.row, e.column));
        if (change && !change->styleOnly) {
            const CellMarkup::Parts parts = CellMarkup::read(s.span(e), true);
            if (parts.formula && parts.formula->type == "shared") {
                Group group;
                group.row = int(e.row);
                group.column = int(e.column);
                group.text = parts.formula->text;
                orphaned.insert(parts.formula->si, group);
            }
        }
    }
    if (!orphaned.isEmpty()) {
        for (size_t i = 0; i < m.cells.size(); ++i) {
            const Entry& e = m.cells[i];
            const ChangeStore::Record* change = changes.find(cellKey(e.row, e.column));
            if (!(e.flags & SheetPart::HasFormula) || (e.flags & SheetPart::SharedMaster) ||
                (change && !change->styleOnly))
                continue;
            const CellMarkup::Parts parts = CellMarkup::read(s.span(e), false);
            if (!parts.formula || parts.formula->type != "shared")
                continue;
            auto group = orphaned.find(parts.formula->si);
            if (group == orphaned.end())
                continue;
            if (!group->heir || cellKey(e.row, e.column) < cellKey(m.cells[*group->heir].row,
                                                                   m.cells[*group->heir].column))
                group->heir = i;
            group->span.top = std::min(group->span.top, int(e.row));
            group->span.bottom = std::max(group->span.bottom, int(e.row));
            group->span.left = std::min(group->span.left, int(e.column));
            group->span.right = std::max(group->span.right, int(e.column));
        }
    }
    QHash<size_t, QByteArray> heirFormulas;
    for (auto it = orphaned.cbegin(); it != orphaned.cend(); ++it) {
        if (!it->heir)
            continue;
        const Entry& heir = m.cells[*it->heir];
        const QString moved = SharedFormula::shifted(it->text, int(heir.row) - it->row,
                                                     int(heir.column) - it->column);
        const QByteArray ref = A1::cellNameLatin1(it->span.top, it->span.left) + ':' +
                               A1::cellNameLatin1(it->span.bottom, it->span.right);
        heirFormulas.insert(*it->heir, '<' + p + "f t=\"shared\" ref=\"" + ref + "\" si=\"" +
                                           it.key() + "\">" + XmlText::escapeText(moved) + "</" +
                                           p + "f>");
    }

    const bool hasLockedAreas = s.hasLockedAreas();
    qsizetype changedStored = 0;
    auto findChange = changeFinder();
    for (size_t i = 0; i < m.cells.size(); ++i) {
        const Entry& e = m.cells[i];
        const CellKey k = cellKey(e.row, e.column);
        const ChangeStore::Record* changed = findChange(e);
        if (changed)
            ++changedStored;
        if (changed && !changed->styleOnly)
            continue; // regenerated while writing
        const bool restyle = changed != nullptr;
        const auto heir = heirFormulas.constFind(i);
        FormulaResult result;
        if (results && ((e.flags & SheetPart::HasFormula) ||
                        (hasLockedAreas && s.lockedArea(int(e.row), int(e.column)))))
            result = results(int(e.row), int(e.column));
        if (heir == heirFormulas.constEnd() && result.action == FormulaResult::Action::Keep &&
            !restyle)
            continue;
        // <c r="B3"><f t="shared" si="0"/><v>8</v></c> keeps its element with its
        // cached <v> cleared or written afresh; an heir's <f> is replaced by the moved
        // master formula.
        const QByteArrayView cellSpan = s.span(e);
        const CellMarkup::Parts parts = CellMarkup::read(cellSpan, false);
        std::vector<Cut> cuts;
        if (restyle)
            cuts.push_back(styleCut(cellSpan, int(changed->style)));
        if (heir != heirFormulas.constEnd() && parts.formulaStart >= 0)
            cuts.push_back(Cut{parts.formulaStart, parts.formulaEnd, *heir});
        if (result.action == FormulaResult::Action::Clear && parts.valueStart >= 0)
            cuts.push_back(Cut{parts.valueStart, parts.valueEnd, {}});
        if (result.action == FormulaResult::Action::Write)
            resultCuts(cellSpan, parts, p, result.value, cuts);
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
        edits.push_back(Edit{e.offset, qsizetype(e.offset) + e.length, k, rewritten});
    }

    // Cells written where none was stored: into their row, before the first cell to
    // their right, or in a new row before the first row below them.
    // Only when some changed cell was not met among the stored ones: looking each
    // changed cell up in hash order would cost a cache-missing search per cell.
    QMap<CellKey, CellData> added;
    if (changedStored < changes.size()) {
        changes.forEach([&](const ChangeStore::Record& r) {
            if (!s.isStored(cellKeyRow(r.key), cellKeyColumn(r.key)))
                added.insert(r.key, changes.data(r));
        });
    }
    if (!added.isEmpty() && m.dimensionStart >= 0) {
        // Cells added outside the stored span widen the declared one.
        const CellArea used = s.usedRange();
        edits.push_back(Edit{m.dimensionStart, m.dimensionEnd, 0,
                             A1::cellNameLatin1(used.top, used.left) + ':' +
                                 A1::cellNameLatin1(used.bottom, used.right)});
    }
    if (!added.isEmpty() && m.sheetDataOpenEnd >= 0) {
        QMap<int, QByteArray> newRows;
        QMap<size_t, QByteArray> intoEmptyRows;
        for (auto it = added.cbegin(); it != added.cend(); ++it) {
            const int row = cellKeyRow(it.key());
            const int column = cellKeyColumn(it.key());
            QByteArray xml;
            CellMarkup::append(xml, m.prefix, row, column, it.value());
            const auto existing = std::find_if(m.rows.begin(), m.rows.end(),
                                               [row](const Row& r) { return int(r.row) == row; });
            if (existing == m.rows.end()) {
                newRows[row] += xml;
                continue;
            }
            if (existing->empty) {
                intoEmptyRows[size_t(existing - m.rows.begin())] += xml;
                continue;
            }
            if (existing->bareCells) {
                // The row holds cells the index left out: its markup says where the
                // new cell goes, and whether it takes the place of one of them.
                const auto [start, end] = placeInRow(s, *existing, column);
                edits.push_back(Edit{start, end, it.key(), xml});
                continue;
            }
            qsizetype at = existing->closeStart;
            for (const Entry& e : m.cells) {
                if (int(e.row) == row && int(e.column) > column && e.offset > existing->start &&
                    e.offset < at)
                    at = e.offset;
            }
            edits.push_back(Edit{at, at, it.key(), xml});
        }
        for (auto it = intoEmptyRows.cbegin(); it != intoEmptyRows.cend(); ++it) {
            const Row& r = m.rows[it.key()];
            edits.push_back(Edit{r.closeStart, qsizetype(r.closeStart) + 2, cellKey(int(r.row), 0),
                                 '>' + it.value() + "</" + p + "row>"});
        }
        QByteArray atEnd;
        for (auto it = newRows.cbegin(); it != newRows.cend(); ++it) {
            const QByteArray rowXml = '<' + p + "row r=\"" + QByteArray::number(it.key()) + "\">" +
                                      it.value() + "</" + p + "row>";
            qsizetype at = -1;
            for (const Row& r : m.rows) {
                if (int(r.row) > it.key() && (at < 0 || qsizetype(r.start) < at))
                    at = r.start;
            }
            if (at >= 0)
                edits.push_back(Edit{at, at, cellKey(it.key(), 0), rowXml});
            else
                atEnd += rowXml;
        }
        if (!atEnd.isEmpty()) {
            if (m.sheetDataEmpty)
                edits.push_back(Edit{m.sheetDataCloseStart, m.sheetDataCloseStart + 2, ~CellKey(0),
                                     '>' + atEnd + "</" + p + "sheetData>"});
            else
                edits.push_back(
                    Edit{m.sheetDataCloseStart, m.sheetDataCloseStart, ~CellKey(0), atEnd});
        }
    }

    std::sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) {
        return a.start != b.start ? a.start < b.start : a.order < b.order;
    });
    // The output goes out in pieces of about kPiece bytes, so a saved sheet never
    // exists whole in memory next to the original.
    constexpr qsizetype kPiece = 256 * 1024;
    QByteArray out;
    out.reserve(kPiece + 4096);
    auto flush = [&] {
        if (!out.isEmpty())
            sink(out);
        out.resize(0);
    };
    auto copy = [&](qsizetype from, qsizetype to) {
        if (to - from >= kPiece) {
            flush();
            sink(QByteArrayView(m.xml).sliced(from, to - from));
        } else {
            out.append(m.xml.constData() + from, to - from);
        }
    };
    // Stored cells whose content was replaced come in file order; their XML is
    // generated straight into the output while merging with the other edits, so a
    // million changed cells need neither a million edits nor a million buffers.
    // Other edits at the same place keep the order of their keys, as sorted above.
    auto findReplaced = changeFinder();
    size_t nextCell = 0;
    const ChangeStore::Record* replacedData = nullptr;
    auto nextReplaced = [&] {
        replacedData = nullptr;
        for (; nextCell < m.cells.size(); ++nextCell) {
            const ChangeStore::Record* change = findReplaced(m.cells[nextCell]);
            if (change && !change->styleOnly) {
                replacedData = change;
                return;
            }
        }
    };
    nextReplaced();
    qsizetype cursor = 0;
    size_t nextEdit = 0;
    while (nextEdit < edits.size() || replacedData) {
        bool takeReplaced = nextEdit == edits.size();
        if (!takeReplaced && replacedData) {
            const Entry& e = m.cells[nextCell];
            const Edit& other = edits[nextEdit];
            takeReplaced = qsizetype(e.offset) != other.start
                               ? qsizetype(e.offset) < other.start
                               : cellKey(e.row, e.column) < other.order;
        }
        Edit edit;
        if (takeReplaced) {
            const Entry& e = m.cells[nextCell];
            edit = Edit{qsizetype(e.offset),
                        qsizetype(e.offset) + e.length,
                        cellKey(e.row, e.column),
                        {},
                        replacedData};
            ++nextCell;
            nextReplaced();
        } else {
            edit = std::move(edits[nextEdit++]);
        }
        if (edit.start > cursor)
            copy(cursor, edit.start);
        if (edit.cell)
            CellMarkup::append(out, m.prefix, cellKeyRow(edit.order), cellKeyColumn(edit.order),
                               changes.data(*edit.cell));
        else
            out += edit.bytes;
        cursor = std::max(cursor, edit.end);
        if (out.size() >= kPiece)
            flush();
    }
    copy(cursor, m.xml.size());
    flush();
}

} // namespace padwell::builtin
