/*
 * Indexes a worksheet part's XML in one forward scan without building a DOM, keeps edits to cells
 * in a separate change store, and writes the part back by splicing those edits into the original
 * bytes. The constructor reads the prologue (frozen pane, dimension, default sizes, columns), then
 * every row and cell into compact records of byte offsets. When the cells are not in
 * row-then-column order, m_order holds a sorted permutation of them. Reads look at m_changed first
 * and otherwise decode the stored cell's bytes on demand. writeSpliced merges rewritten stored
 * cells, generated replacements and inserted cells or rows, copying the untouched bytes between
 * them and passing the result to a sink in pieces.
 */
#include "sheetpart.h"

#include "cellreference.h"
#include "sharedformula.h"
#include "sharedstrings.h"
#include "xmlscanner.h"
#include "xmltext.h"

#include <QMap>

#include <algorithm>
#include <charconv>
#include <stdexcept>

namespace padwell::builtin {

namespace {

// from_chars parses a leading integer and stops at the first non-digit, so "12abc" gives 12. Only
// text with no leading number, or a value that overflows int, gives the fallback.
int toInt(QByteArrayView text, int fallback = 0)
{
    int value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return result.ec == std::errc() ? value : fallback;
}

// Trims whitespace and accepts a leading + that from_chars rejects. ok is set only when the whole
// text parses, so "1.5x" and "" fail; from_chars also accepts spellings such as inf and nan.
double toDouble(QByteArrayView text, bool& ok)
{
    text = text.trimmed();
    double value = 0;
    const char* begin = text.data();
    if (!text.isEmpty() && *begin == '+')
        ++begin;
    const auto result = std::from_chars(begin, text.data() + text.size(), value);
    ok = result.ec == std::errc() && result.ptr == text.data() + text.size();
    return value;
}

double toDouble(QByteArrayView text, double fallback)
{
    bool ok = false;
    const double value = toDouble(text, ok);
    return ok ? value : fallback;
}

// Counts and heights from attributes, kept in range whatever the file says (NaN too).
int clampedCount(double value, int max)
{
    // NaN fails value >= 0 and gives 0. Fractions truncate and large values cap: a ySplit of 2.7
    // gives 2, and 1e9 gives max.
    return value >= 0 ? int(std::min(value, double(max))) : 0;
}

float rowHeightFrom(double points)
{
    // Heights cap at 409.5 points. A negative or NaN input, including the -1 fallback for an
    // unparsable ht, gives -1, which rowHeight reports as no height.
    constexpr double kMaxRowHeight = 409.5;
    return points >= 0 ? float(std::min(points, kMaxRowHeight)) : -1.0f;
}

// A ref without a colon is a single cell. The corners are normalised, so "C5:A1" becomes top 1,
// left 1, bottom 5, right 3; if either half fails to parse there is no area.
std::optional<CellArea> parseArea(QByteArrayView ref)
{
    CellArea area;
    const qsizetype colon = ref.indexOf(':');
    const QByteArrayView first = colon < 0 ? ref : ref.first(colon);
    const QByteArrayView last = colon < 0 ? ref : ref.sliced(colon + 1);
    if (!CellReference::parse(first, area.top, area.left) || !CellReference::parse(last, area.bottom, area.right))
        return std::nullopt;
    if (area.bottom < area.top)
        std::swap(area.top, area.bottom);
    if (area.right < area.left)
        std::swap(area.left, area.right);
    return area;
}

bool contains(const CellArea& area, int row, int column)
{
    return row >= area.top && row <= area.bottom && column >= area.left && column <= area.right;
}

struct FormulaInfo {
    QByteArray type;  // "", "shared", "array", "dataTable"
    QByteArray ref;
    // Kept as raw bytes because it is the key that links the cells of a shared formula to their
    // master.
    QByteArray si;
    QString text;
};

// The parts of a <c> element the engine reads:
// <c r="B2" s="3" t="s"><f t="shared" ref="B2:B9" si="0">A2*2</f><v>12</v></c>
// <c r="C2" t="inlineStr"><is><r><t>rich</t></r><rPh><t>phonetic</t></rPh></is></c>
struct CellParts {
    QByteArrayView type;
    // Set even for an empty <v/>, so an empty value is told apart from a missing one.
    std::optional<QByteArrayView> value;
    QString inlineText;
    bool hasInline = false;
    std::optional<FormulaInfo> formula;
    // Offsets relative to the cell's span, -1 when the element is absent. For an element with
    // content, the end lies past its closing tag.
    qsizetype formulaStart = -1, formulaEnd = -1;
    qsizetype valueStart = -1, valueEnd = -1;
};

// Reads up to the cell's own closing tag. wantFormulaText decides whether the formula body is
// unescaped, which only the shared-master pass needs. If skipping an element fails, the scan stops
// and keeps what it has gathered.
CellParts readCell(QByteArrayView span, bool wantFormulaText)
{
    CellParts parts;
    XmlScanner scanner(span);
    XmlTag tag;
    if (!scanner.next(tag))
        return parts;
    // t is read even from a self-closing <c/>, which then has nothing more to read.
    parts.type = tag.attribute("t").value_or(QByteArrayView());
    if (tag.kind != XmlTag::Kind::Open)
        return parts;
    const QByteArrayView cellName = tag.qualifiedName;
    // Depth inside rPh elements; text runs at any depth above 0 are phonetic readings and are left
    // out of inlineText.
    int phonetic = 0;
    while (scanner.next(tag)) {
        if (tag.kind == XmlTag::Kind::Other)
            continue;
        // Stops only at a close tag with the cell's own qualified name, so a prefixed cell ends at
        // its matching prefixed tag.
        if (tag.kind == XmlTag::Kind::Close && tag.qualifiedName == cellName)
            break;
        const QByteArrayView name = tag.localName();
        if (name == "rPh") {
            phonetic += tag.kind == XmlTag::Kind::Open ? 1 : tag.kind == XmlTag::Kind::Close ? -1 : 0;
        } else if (name == "f" && tag.kind != XmlTag::Kind::Close) {
            FormulaInfo f;
            f.type = tag.attribute("t").value_or(QByteArrayView()).toByteArray();
            f.ref = tag.attribute("ref").value_or(QByteArrayView()).toByteArray();
            f.si = tag.attribute("si").value_or(QByteArrayView()).toByteArray();
            parts.formulaStart = tag.start;
            parts.formulaEnd = tag.end;
            // For an open <f>, skipElement consumes the body and the close tag, and formulaEnd
            // moves past </f>; a self-closing <f/> keeps the tag's own end.
            if (tag.kind == XmlTag::Kind::Open) {
                const qsizetype textStart = tag.end;
                const qsizetype textEnd = scanner.skipElement(tag);
                if (textEnd < 0)
                    break;
                if (wantFormulaText)
                    f.text = XmlText::unescape(span.sliced(textStart, textEnd - textStart));
                parts.formulaEnd = scanner.position();
            }
            parts.formula = f;
        } else if (name == "v") {
            parts.valueStart = tag.start;
            if (tag.kind == XmlTag::Kind::Empty) {
                parts.value = QByteArrayView();
                parts.valueEnd = tag.end;
            } else if (tag.kind == XmlTag::Kind::Open) {
                const qsizetype textStart = tag.end;
                const qsizetype textEnd = scanner.skipElement(tag);
                if (textEnd < 0)
                    break;
                parts.value = span.sliced(textStart, textEnd - textStart);
                parts.valueEnd = scanner.position();
            }
        } else if (name == "is") {
            parts.hasInline = true;
        } else if (name == "t" && tag.kind == XmlTag::Kind::Open && parts.hasInline) {
            const qsizetype textStart = tag.end;
            const qsizetype textEnd = scanner.skipElement(tag);
            if (textEnd < 0)
                break;
            if (phonetic == 0)
                parts.inlineText += XmlText::unescapeCellText(span.sliced(textStart, textEnd - textStart));
        }
    }
    return parts;
}

// Replaces bytes [start, end) of a cell span with `with`: an empty range inserts and an empty
// `with` deletes.
struct Cut {
    qsizetype start, end;
    QByteArray with;
};

// The s attribute of a stored cell's start tag, replaced or added.
Cut styleCut(QByteArrayView cellSpan, int style)
{
    // An existing s is cut at its value's bytes only. Without one, the attribute goes right after
    // the element name, so <c r="B2"> becomes <c s="4" r="B2">.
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

CellData decode(QByteArrayView span, int style, const SharedStrings& strings)
{
    // Inline text applies when t says inlineStr, or when an <is> is present without a <v>.
    // Otherwise, a cell with no <v> comes back with only its style and formula flag set.
    const CellParts parts = readCell(span, false);
    CellData data;
    data.style = style;
    data.hasFormula = parts.formula.has_value();
    const QByteArrayView type = parts.type;
    if (type == "inlineStr" || (parts.hasInline && !parts.value)) {
        data.kind = CellData::Kind::Text;
        data.text = parts.inlineText;
        return data;
    }
    if (!parts.value)
        return data;
    const QByteArrayView v = *parts.value;
    // The shared-string index is parsed as a double, so "3" and "3.0" both reach entry 3. An index
    // that is unparsable or outside the table gives empty text.
    if (type == "s") {
        bool ok = false;
        const double index = toDouble(v, ok);
        data.kind = CellData::Kind::Text;
        data.text = ok && index >= 0 && index < double(strings.count()) ? strings.at(qsizetype(index)) : QString();
    } else if (type == "str" || type == "d") {
        data.kind = CellData::Kind::Text;
        data.text = XmlText::unescapeCellText(v);
    } else if (type == "b") {
        data.kind = CellData::Kind::Boolean;
        const QByteArrayView t = v.trimmed();
        // Only 1 or true, after trimming, is true; any other value is false.
        data.number = (t == "1" || t == "true") ? 1 : 0;
    } else if (type == "e") {
        data.kind = CellData::Kind::Error;
        data.text = XmlText::unescape(v).trimmed();
    } else {
        // An untyped value is a Number when all of it parses and Text when it does not and is not
        // blank: "abc" becomes text, while "  " stays without a kind.
        bool ok = false;
        data.number = toDouble(v, ok);
        if (ok) {
            data.kind = CellData::Kind::Number;
        } else if (!v.trimmed().isEmpty()) {
            data.kind = CellData::Kind::Text;
            data.text = XmlText::unescapeCellText(v);
        }
    }
    return data;
}

} // namespace

SheetPart::SheetPart(QString partName, QByteArray xml) : m_partName(std::move(partName)), m_xml(std::move(xml))
{
    // Offsets and lengths are stored as quint32, which sets this size limit.
    if (m_xml.size() > qsizetype(std::numeric_limits<quint32>::max()))
        throw std::runtime_error("the sheet is too large");
    XmlScanner scanner(m_xml);
    indexPrologue(scanner);
    // sheetData is indexed only when it is present and not self-closing; the same scanner
    // continues from where the prologue stopped.
    if (m_sheetDataOpenEnd >= 0 && !m_sheetDataEmpty)
        indexSheetData(scanner);
    // The index lives as long as the document: give back what its growth left over.
    m_cells.shrink_to_fit();
    m_rows.shrink_to_fit();

    // Entries keep file order. When that order is not strictly ascending by key (duplicate
    // positions included), m_order gets the indexes stable-sorted by key and find searches through
    // it; otherwise m_order stays empty and find uses m_cells directly.
    bool ordered = true;
    for (size_t i = 1; i < m_cells.size() && ordered; ++i)
        ordered = key(m_cells[i - 1].row, m_cells[i - 1].column) < key(m_cells[i].row, m_cells[i].column);
    if (!ordered) {
        m_order.resize(m_cells.size());
        for (size_t i = 0; i < m_cells.size(); ++i)
            m_order[i] = quint32(i);
        std::stable_sort(m_order.begin(), m_order.end(), [this](quint32 a, quint32 b) {
            return key(m_cells[a].row, m_cells[a].column) < key(m_cells[b].row, m_cells[b].column);
        });
    }
}

// Everything before <sheetData>: <sheetViews><sheetView><pane xSplit="1" ySplit="2"
// state="frozen"/></sheetView></sheetViews><sheetFormatPr defaultRowHeight="15"/>
// <cols><col min="1" max="3" width="12.5" customWidth="1"/></cols>
void SheetPart::indexPrologue(XmlScanner& scanner)
{
    XmlTag tag;
    // Only the first pane counts, and its splits are used only when the pane is frozen.
    bool paneSeen = false;
    while (scanner.next(tag)) {
        if (tag.kind == XmlTag::Kind::Other || tag.kind == XmlTag::Kind::Close)
            continue;
        const QByteArrayView name = tag.localName();
        if (name == "worksheet") {
            // Generated elements use this prefix; sheetData's own prefix replaces it once that
            // element is reached.
            m_prefix = tag.prefix().toByteArray();
        } else if (name == "pane" && !paneSeen) {
            paneSeen = true;
            const QByteArrayView state = tag.attribute("state").value_or(QByteArrayView());
            if (state == "frozen" || state == "frozenSplit") {
                // Split positions are counts of rows and columns, within the sheet.
                m_frozenRows = clampedCount(toDouble(tag.attribute("ySplit").value_or("0"), 0.0), CellReference::kMaxRows);
                m_frozenColumns = clampedCount(toDouble(tag.attribute("xSplit").value_or("0"), 0.0), CellReference::kMaxColumns);
            }
        } else if (name == "dimension") {
            if (const auto ref = tag.attribute("ref")) {
                // Only the ref value's byte range is kept, so a save can overwrite just the value.
                m_dimensionStart = ref->data() - m_xml.constData();
                m_dimensionEnd = m_dimensionStart + ref->size();
            }
        } else if (name == "sheetFormatPr") {
            // Col elements read after this use the default width when their own width does not
            // parse.
            m_defaultColumnWidth = toDouble(tag.attribute("defaultColWidth").value_or("8.43"), 8.43);
            m_defaultRowHeight = toDouble(tag.attribute("defaultRowHeight").value_or("15"), 15.0);
        } else if (name == "col") {
            Column column;
            column.min = toInt(tag.attribute("min").value_or("1"), 1);
            column.max = toInt(tag.attribute("max").value_or("1"), column.min);
            column.width = toDouble(tag.attribute("width").value_or("0"), m_defaultColumnWidth);
            const QByteArrayView hidden = tag.attribute("hidden").value_or("0");
            column.hidden = hidden == "1" || hidden == "true";
            m_columns.append(column);
        } else if (name == "sheetData") {
            m_prefix = tag.prefix().toByteArray();
            // For <sheetData/>, both positions point at the "/>", which a save replaces when it
            // adds rows.
            if (tag.kind == XmlTag::Kind::Empty) {
                m_sheetDataEmpty = true;
                m_sheetDataOpenEnd = tag.end - 2;
                m_sheetDataCloseStart = tag.end - 2;
            } else {
                m_sheetDataOpenEnd = tag.end;
            }
            // Returns at sheetData so that indexSheetData continues with the same scanner.
            return;
        }
    }
    // Reaching the end without finding sheetData throws only when the scanner reports the markup
    // as cut off.
    if (scanner.truncated())
        throw std::runtime_error("the markup is cut off");
}

// <row r="3" ht="20" customHeight="1"><c r="A3" .../>...</row>; row and column
// numbers are 1-based, and a row or cell without r follows the one before it.
void SheetPart::indexSheetData(XmlScanner& scanner)
{
    XmlTag tag;
    int currentRow = 0;
    int column = 0;
    while (scanner.next(tag)) {
        if (tag.kind == XmlTag::Kind::Other)
            continue;
        const QByteArrayView name = tag.localName();
        if (name == "row") {
            if (tag.kind == XmlTag::Kind::Close) {
                if (!m_rows.empty())
                    m_rows.back().closeStart = quint32(tag.start);
                continue;
            }
            const auto r = tag.attribute("r");
            // A row without r, or with an r that does not parse, takes the number after the
            // previous row.
            const int number = r ? toInt(*r, currentRow + 1) : currentRow + 1;
            if (number < 1 || number > CellReference::kMaxRows)
                throw std::runtime_error("a row number is out of range");
            // The first row that is not above the one before it clears m_rowsOrdered for good, and
            // rowHeight then falls back to a linear scan.
            m_rowsOrdered = m_rowsOrdered && number > currentRow;
            currentRow = number;
            column = 0;
            const auto ht = tag.attribute("ht");
            const bool empty = tag.kind == XmlTag::Kind::Empty;
            // For a self-closing row the position stored is the start of "/>", which a save later
            // replaces with the row's new cells and a closing tag.
            m_rows.push_back(Row{quint32(number), quint32(tag.start), quint32(empty ? tag.end - 2 : tag.end),
                                 ht ? rowHeightFrom(toDouble(*ht, -1.0)) : -1.0f, empty});
        } else if (name == "c" && tag.kind != XmlTag::Kind::Close) {
            // A cell that comes before any row is filed under row 1. The running column resets for
            // each row.
            indexCell(scanner, tag, std::max(currentRow, 1), column);
        } else if (name == "sheetData" && tag.kind == XmlTag::Kind::Close) {
            m_sheetDataCloseStart = tag.start;
            return;
        }
    }
    // Running out of input inside sheetData always throws.
    throw std::runtime_error("the sheet data is cut off");
}

void SheetPart::indexCell(XmlScanner& scanner, const XmlTag& open, int row, int& column)
{
    Entry entry{};
    entry.row = quint32(row);
    int r = row;
    int c = column + 1;
    // An explicit r overrides both the enclosing row's number and the running column; a malformed
    // r throws.
    if (const auto ref = open.attribute("r")) {
        if (!CellReference::parse(*ref, r, c))
            throw std::runtime_error("a cell reference is malformed");
    }
    if (c > CellReference::kMaxColumns)
        throw std::runtime_error("a column number is out of range");
    // The running column follows the last cell: after C5, a cell without r becomes D5.
    column = c;
    entry.row = quint32(r);
    entry.column = quint16(c);
    // A format number no workbook can hold (negative, or past kMaxCellFormat) reads
    // as the default format, as Styles treats any number it does not have.
    const int style = toInt(open.attribute("s").value_or("0"), 0);
    entry.style = style >= 0 && style <= kMaxCellFormat ? quint64(style) : 0;
    entry.offset = quint32(open.start);
    qsizetype end = open.end;
    // An open cell is scanned to its matching close tag, noting any <f> on the way. Flags
    // accumulate, so a cell counts once in m_formulaCount however many f elements it holds.
    if (open.kind == XmlTag::Kind::Open) {
        XmlTag tag;
        bool closed = false;
        while (scanner.next(tag)) {
            if (tag.kind == XmlTag::Kind::Close && tag.qualifiedName == open.qualifiedName) {
                end = tag.end;
                closed = true;
                break;
            }
            if (tag.kind == XmlTag::Kind::Other || tag.kind == XmlTag::Kind::Close || tag.localName() != "f")
                continue;
            entry.flags |= HasFormula;
            const QByteArrayView type = tag.attribute("t").value_or(QByteArrayView());
            const auto ref = tag.attribute("ref");
            // A shared formula with a ref marks the master of its group. An array or data-table
            // formula that covers more than one cell records its area for lockedArea.
            if (type == "shared" && ref) {
                entry.flags |= SharedMaster;
            } else if ((type == "array" || type == "dataTable") && ref) {
                const auto area = parseArea(*ref);
                if (area && area->cellCount() > 1) {
                    entry.flags |= LockedMaster;
                    m_lockedAreas.append(*area);
                }
            }
        }
        if (!closed)
            throw std::runtime_error("a cell is cut off");
    }
    // The span runs from the < of the start tag through the end of </c> or />.
    entry.length = quint32(end - open.start);
    if (entry.flags & HasFormula)
        ++m_formulaCount;
    m_cells.push_back(entry);
}

const SheetPart::Entry* SheetPart::find(int row, int column) const
{
    const quint64 k = key(row, column);
    if (m_order.empty()) {
        // Walks ask row by row, left to right: the answer is nearly always at the
        // cell found last or just after it, and a search of a million entries would
        // miss the cache at every step.
        const size_t n = m_cells.size();
        const size_t h = m_findHint;
        // The hint is tried only when its entry is not past the key. Then either it matches, the
        // next entry matches, or the key falls between the two and is absent. With the hint at B3,
        // asking for C3 checks B3 and then C3.
        if (h < n && key(m_cells[h].row, m_cells[h].column) <= k) {
            if (key(m_cells[h].row, m_cells[h].column) == k)
                return &m_cells[h];
            if (h + 1 == n || key(m_cells[h + 1].row, m_cells[h + 1].column) > k)
                return nullptr;
            if (key(m_cells[h + 1].row, m_cells[h + 1].column) == k) {
                m_findHint = h + 1;
                return &m_cells[h + 1];
            }
        }
        const auto it = std::lower_bound(m_cells.begin(), m_cells.end(), k,
                                         [](const Entry& e, quint64 k) { return key(e.row, e.column) < k; });
        const size_t found = size_t(it - m_cells.begin());
        // After a search, the hint rests on the match or on the entry just before the insertion
        // point, so the next call for a later cell starts there.
        m_findHint = found < n && key(it->row, it->column) == k ? found : (found > 0 ? found - 1 : 0);
        return found < n && key(it->row, it->column) == k ? &*it : nullptr;
    }
    // For an out-of-order file, a binary search over the sorted permutation, with no hint.
    const auto it = std::lower_bound(m_order.begin(), m_order.end(), k, [this](quint32 i, quint64 k) {
        return key(m_cells[i].row, m_cells[i].column) < k;
    });
    return it != m_order.end() && key(m_cells[*it].row, m_cells[*it].column) == k ? &m_cells[*it] : nullptr;
}

QByteArrayView SheetPart::span(const Entry& entry) const
{
    return QByteArrayView(m_xml).sliced(entry.offset, entry.length);
}

qsizetype SheetPart::cellCount() const
{
    qsizetype added = 0;
    // Only changed positions without a stored cell add to the count; a change to a stored cell
    // does not.
    m_changed.forEach([&](const ChangeStore::Record& r) { added += find(int(r.key >> 16), int(r.key & 0xFFFF)) ? 0 : 1; });
    return qsizetype(m_cells.size()) + added;
}

CellArea SheetPart::usedRange() const
{
    // Stored and changed cells both count, even a change that leaves a cell empty, and with none
    // the result is a default CellArea. Stored A1 plus a new D7 give top 1, left 1, bottom 7,
    // right 4.
    int top = CellReference::kMaxRows + 1, left = CellReference::kMaxColumns + 1, bottom = 0, right = 0;
    auto extend = [&](int row, int column) {
        top = std::min(top, row);
        bottom = std::max(bottom, row);
        left = std::min(left, column);
        right = std::max(right, column);
    };
    for (const Entry& e : m_cells)
        extend(int(e.row), int(e.column));
    m_changed.forEach([&](const ChangeStore::Record& r) { extend(int(r.key >> 16), int(r.key & 0xFFFF)); });
    if (bottom == 0)
        return CellArea{};
    return CellArea{top, left, bottom, right};
}

void SheetPart::forEachCell(const std::function<void(int row, int column)>& visit) const
{
    // Keys hold the row above the low 16 bits and the column in them, so sorting visits cells row
    // by row, left to right; unique drops positions that are both stored and changed.
    std::vector<quint64> keys;
    keys.reserve(m_cells.size() + size_t(m_changed.size()));
    for (const Entry& e : m_cells)
        keys.push_back(key(e.row, e.column));
    m_changed.forEach([&](const ChangeStore::Record& r) { keys.push_back(r.key); });
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    for (quint64 k : keys)
        visit(int(k >> 16), int(k & 0xFFFF));
}

std::optional<CellData> SheetPart::cell(int row, int column, const SharedStrings& strings) const
{
    const ChangeStore::Record* changed = m_changed.find(key(row, column));
    if (!changed)
        return originalCell(row, column, strings);
    // A style-only change keeps the stored contents and puts in the new style.
    if (!changed->styleOnly)
        return m_changed.data(*changed);
    std::optional<CellData> data = originalCell(row, column, strings);
    if (data)
        data->style = int(changed->style);
    return data;
}

std::optional<CellData> SheetPart::originalCell(int row, int column, const SharedStrings& strings) const
{
    // A walk asks for one cell several times in a row (its text, its value, whether
    // it holds text, before and after each write). The stored cell never changes, so
    // the last one decoded is kept.
    const quint64 k = key(row, column);
    // The one-entry cache also keeps a miss, so asking again for an empty position skips the
    // search.
    if (m_lastDecoded && m_lastDecoded->first == k)
        return m_lastDecoded->second;
    const Entry* entry = find(row, column);
    std::optional<CellData> data;
    if (entry)
        data = decode(span(*entry), int(entry->style), strings);
    m_lastDecoded.emplace(k, data);
    return data;
}

bool SheetPart::hadFormula(int row, int column) const
{
    // Reports the stored file, not the edits made since.
    const Entry* entry = find(row, column);
    return entry && (entry->flags & HasFormula);
}

std::optional<CellArea> SheetPart::lockedArea(int row, int column) const
{
    // A linear scan over the recorded areas; the first one that contains the cell wins.
    for (const CellArea& area : m_lockedAreas)
        if (contains(area, row, column))
            return area;
    return std::nullopt;
}

void SheetPart::setCell(int row, int column, const CellData& data)
{
    m_changed.put(key(row, column), data, false);
}

void SheetPart::setStyle(int row, int column, int style)
{
    // A position already changed just takes the new style. Otherwise a style-only record is made
    // when a stored cell exists, and an empty cell with that style when none does.
    if (!m_changed.restyle(key(row, column), style)) {
        CellData data;
        data.style = style;
        m_changed.put(key(row, column), data, find(row, column) != nullptr);
    }
}

void SheetPart::revertCell(int row, int column)
{
    m_changed.remove(key(row, column));
}

bool SheetPart::isChanged(int row, int column) const
{
    return m_changed.contains(key(row, column));
}

bool SheetPart::removesFormula() const
{
    // True when any stored formula cell has a content change, not just a restyle; the scan is
    // skipped when the file had no formulas.
    if (m_formulaCount == 0)
        return false;
    bool removes = false;
    m_changed.forEach([&](const ChangeStore::Record& r) {
        removes = removes || (!r.styleOnly && hadFormula(int(r.key >> 16), int(r.key & 0xFFFF)));
    });
    return removes;
}

QByteArray SheetPart::originalCellXml(int row, int column) const
{
    const Entry* entry = find(row, column);
    return entry ? span(*entry).toByteArray() : QByteArray();
}

std::optional<double> SheetPart::rowHeight(int row) const
{
    // The binary search assumes ascending rows. When the file's rows are not in order, a miss
    // falls back to a linear scan for the first row with that number.
    const auto it = std::lower_bound(m_rows.begin(), m_rows.end(), quint32(row),
                                     [](const Row& r, quint32 n) { return r.row < n; });
    if (it != m_rows.end() && int(it->row) == row)
        return it->height >= 0 ? std::optional<double>(it->height) : std::nullopt;
    if (!m_rowsOrdered)
        for (const Row& r : m_rows)
            if (int(r.row) == row)
            return r.height >= 0 ? std::optional<double>(r.height) : std::nullopt;
    return std::nullopt;
}

// What a written cell becomes: <c r="B2" s="5" t="inlineStr"><is><t>text</t></is></c>.
// Strings go inline, so the shared string table (and every other part) stays as it
// was; the application moves them into its table the next time it saves.
void SheetPart::appendCellXml(QByteArray& out, int row, int column, const CellData& data) const
{
    // Called once per changed cell on save: every piece goes straight into `out`,
    // with no temporaries.
    const QByteArray& p = m_prefix;
    auto open = [&](const char* name) {
        out += '<';
        out += p;
        out += name;
    };
    auto close = [&](const char* name) {
        out += "</";
        out += p;
        out += name;
        out += '>';
    };
    // The row digits go in first. The letters are built last-first in bijective base 26: column 28
    // gives 'B', then (27)/26 = 1 gives 'A', so the result is AB.
    char reference[16];
    char* end = reference + sizeof reference;
    char* at = std::to_chars(reference, end, row).ptr;
    const qsizetype rowDigits = at - reference;
    char letters[4];
    int lettersCount = 0;
    for (int c = column; c > 0; c = (c - 1) / 26)
        letters[lettersCount++] = char('A' + (c - 1) % 26);
    open("c r=\"");
    for (int k = lettersCount - 1; k >= 0; --k)
        out += letters[k];
    out.append(reference, rowDigits);
    out += '"';
    // Style 0 is the default and is left out. The buffer is reused for the style digits once the
    // row digits have been copied.
    if (data.style != 0) {
        out += " s=\"";
        out.append(reference, std::to_chars(reference, end, data.style).ptr - reference);
        out += '"';
    }
    switch (data.kind) {
    case CellData::Kind::Empty:
        // An Empty cell writes only r and s, for example <c r="B2" s="5"/>.
        out += "/>";
        return;
    case CellData::Kind::Number: {
        out += '>';
        open("v>");
        char number[32];
        // to_chars with no format gives the shortest text that reads back as the same double.
        out.append(number, std::to_chars(number, number + sizeof number, data.number).ptr - number);
        close("v");
        break;
    }
    case CellData::Kind::Text:
        out += " t=\"inlineStr\">";
        open("is>");
        open("t");
        if (XmlText::needsSpacePreserve(data.text))
            out += " xml:space=\"preserve\"";
        out += '>';
        out += XmlText::escapeCellText(data.text);
        close("t");
        close("is");
        break;
    case CellData::Kind::Boolean:
        out += " t=\"b\">";
        open("v>");
        out += data.number != 0 ? '1' : '0';
        close("v");
        break;
    case CellData::Kind::Error:
        out += " t=\"e\">";
        open("v>");
        out += XmlText::escapeText(data.text);
        close("v");
        break;
    }
    close("c");
}

QByteArray SheetPart::cellXml(int row, int column, const CellData& data) const
{
    QByteArray out;
    out.reserve(64 + data.text.size());
    appendCellXml(out, row, column, data);
    return out;
}

QByteArray SheetPart::spliced(bool clearFormulaValues) const
{
    QByteArray out;
    out.reserve(m_xml.size() + 4096);
    // Gathers writeSpliced's pieces into one array; the reserve leaves room to grow past the
    // original size.
    writeSpliced(clearFormulaValues, [&out](QByteArrayView piece) { out.append(piece); });
    return out;
}

void SheetPart::writeSpliced(bool clearFormulaValues, const std::function<void(QByteArrayView)>& sink) const
{
    // Replaces original bytes [start, end). order breaks ties between edits at one position, and a
    // set cell means the bytes are generated from that change at write time instead of held in
    // bytes.
    struct Edit {
        qsizetype start;
        qsizetype end;
        quint64 order;
        QByteArray bytes;
        const ChangeStore::Record* cell = nullptr;
    };
    std::vector<Edit> edits;
    // The change of each stored cell, asked in file order: a forward walk through
    // the changes when the file is in key order (as written by every producer seen),
    // a search otherwise.
    auto changeFinder = [this] {
        // The cursor only moves forward, so it serves only passes in ascending key order, which an
        // empty m_order guarantees. Each call to changeFinder makes a fresh cursor for one pass.
        return [this, cursor = ChangeStore::Cursor(m_changed)](const Entry& e) mutable {
            const quint64 k = key(e.row, e.column);
            return m_order.empty() ? cursor.find(k) : m_changed.find(k);
        };
    };
    const QByteArray& p = m_prefix;

    // An overwritten shared-formula master hands its formula to the first remaining
    // cell of its group, moved to that cell's position, with the group's new span.
    struct Group {
        int row = 0, column = 0;
        QString text;
        std::optional<size_t> heir;
        CellArea span{CellReference::kMaxRows + 1, CellReference::kMaxColumns + 1, 0, 0};
    };
    QHash<QByteArray, Group> orphaned;
    // First pass: each shared master whose content is replaced gives up its formula text, keyed by
    // si; a style-only change leaves the master as it is.
    for (const Entry& e : m_cells) {
        if (!(e.flags & SharedMaster))
            continue;
        const ChangeStore::Record* change = m_changed.find(key(e.row, e.column));
        if (change && !change->styleOnly) {
            const CellParts parts = readCell(span(e), true);
            if (parts.formula && parts.formula->type == "shared")
            {
                Group group;
                group.row = int(e.row);
                group.column = int(e.column);
                group.text = parts.formula->text;
                orphaned.insert(parts.formula->si, group);
            }
        }
    }
    if (!orphaned.isEmpty()) {
        // Second pass: among the untouched followers of each orphaned group, the heir is the one
        // with the smallest key (top row, then leftmost), and the span grows to cover every
        // remaining follower.
        for (size_t i = 0; i < m_cells.size(); ++i) {
            const Entry& e = m_cells[i];
            const ChangeStore::Record* change = m_changed.find(key(e.row, e.column));
            if (!(e.flags & HasFormula) || (e.flags & SharedMaster) || (change && !change->styleOnly))
                continue;
            const CellParts parts = readCell(span(e), false);
            if (!parts.formula || parts.formula->type != "shared")
                continue;
            auto group = orphaned.find(parts.formula->si);
            if (group == orphaned.end())
                continue;
            if (!group->heir || key(e.row, e.column) < key(m_cells[*group->heir].row, m_cells[*group->heir].column))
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
        const Entry& heir = m_cells[*it->heir];
        // The master's text is shifted by the heir's offset from the master: with master B2 and
        // heir B3 it moves one row down and no columns, and followers B3 to B9 give ref B3:B9.
        const QString moved = SharedFormula::shifted(it->text, int(heir.row) - it->row, int(heir.column) - it->column);
        const QByteArray ref = CellReference::name(it->span.top, it->span.left) + ':'
            + CellReference::name(it->span.bottom, it->span.right);
        heirFormulas.insert(*it->heir, '<' + p + "f t=\"shared\" ref=\"" + ref + "\" si=\"" + it.key() + "\">"
                                           + XmlText::escapeText(moved) + "</" + p + "f>");
    }

    // Counts the changes met among stored cells, so the search for new cells below can be skipped
    // when every change was met.
    qsizetype changedStored = 0;
    auto findChange = changeFinder();
    for (size_t i = 0; i < m_cells.size(); ++i) {
        const Entry& e = m_cells[i];
        const quint64 k = key(e.row, e.column);
        const ChangeStore::Record* changed = findChange(e);
        if (changed)
            ++changedStored;
        if (changed && !changed->styleOnly)
            continue;  // regenerated while writing
        const bool restyle = changed != nullptr;
        const auto heir = heirFormulas.constFind(i);
        // A formula cell loses its cached value only when clearing is asked for. Cells that are
        // neither heir nor restyled nor cleared stay in the plain copy of the file.
        const bool clearValue = clearFormulaValues && (e.flags & HasFormula);
        if (heir == heirFormulas.constEnd() && !clearValue && !restyle)
            continue;
        // <c r="B3"><f t="shared" si="0"/><v>8</v></c> keeps its element and loses
        // the cached <v>; an heir's <f> is replaced by the moved master formula.
        const QByteArrayView cellSpan = span(e);
        const CellParts parts = readCell(cellSpan, false);
        std::vector<Cut> cuts;
        if (restyle)
            cuts.push_back(styleCut(cellSpan, int(changed->style)));
        if (heir != heirFormulas.constEnd() && parts.formulaStart >= 0)
            cuts.push_back(Cut{parts.formulaStart, parts.formulaEnd, *heir});
        if (clearValue && parts.valueStart >= 0)
            cuts.push_back(Cut{parts.valueStart, parts.valueEnd, {}});
        // Cuts are applied in position order; the s attribute, <f> and <v> lie in separate parts
        // of the cell.
        std::sort(cuts.begin(), cuts.end(), [](const Cut& a, const Cut& b) { return a.start < b.start; });
        QByteArray rewritten;
        qsizetype cursor = 0;
        for (const Cut& cut : cuts) {
            rewritten += cellSpan.sliced(cursor, cut.start - cursor);
            rewritten += cut.with;
            cursor = cut.end;
        }
        rewritten += cellSpan.sliced(cursor);
        // The rewritten cell replaces the whole stored span, and its key orders it among other
        // edits at the same offset.
        edits.push_back(Edit{e.offset, qsizetype(e.offset) + e.length, k, rewritten});
    }

    // Cells written where none was stored: into their row, before the first cell to
    // their right, or in a new row before the first row below them.
    // Only when some changed cell was not met among the stored ones: looking each
    // changed cell up in hash order would cost a cache-missing search per cell.
    QMap<quint64, CellData> added;
    if (changedStored < m_changed.size()) {
        m_changed.forEach([&](const ChangeStore::Record& r) {
            if (!find(int(r.key >> 16), int(r.key & 0xFFFF)))
                added.insert(r.key, m_changed.data(r));
        });
    }
    if (!added.isEmpty() && m_dimensionStart >= 0) {
        // Cells added outside the stored span widen the declared one.
        const CellArea used = usedRange();
        // The new ref is the used range over stored and changed cells, and it overwrites only the
        // old value: adding D7 to a sheet declared A1:B2 gives A1:D7.
        edits.push_back(Edit{m_dimensionStart, m_dimensionEnd, 0,
                             CellReference::name(used.top, used.left) + ':' + CellReference::name(used.bottom, used.right)});
    }
    // Needs a sheetData element. New cells go into an open stored row, into a self-closing stored
    // row, or into a whole new row.
    if (!added.isEmpty() && m_sheetDataOpenEnd >= 0) {
        QMap<int, QByteArray> newRows;
        QMap<size_t, QByteArray> intoEmptyRows;
        for (auto it = added.cbegin(); it != added.cend(); ++it) {
            const int row = int(it.key() >> 16);
            const int column = int(it.key() & 0xFFFF);
            const QByteArray xml = cellXml(row, column, it.value());
            // A linear search for the row, since m_rows may be out of order.
            const auto existing = std::find_if(m_rows.begin(), m_rows.end(), [row](const Row& r) { return int(r.row) == row; });
            if (existing == m_rows.end()) {
                newRows[row] += xml;
                continue;
            }
            if (existing->empty) {
                intoEmptyRows[size_t(existing - m_rows.begin())] += xml;
                continue;
            }
            // The default point is just before </row>; a cell of this row with a larger column
            // that lies inside the row's bytes moves it earlier. Adding C4 and D4 to a row with B4
            // and E4 puts both before E4, ordered by key.
            qsizetype at = existing->closeStart;
            for (const Entry& e : m_cells) {
                if (int(e.row) == row && int(e.column) > column && e.offset > existing->start && e.offset < at)
                    at = e.offset;
            }
            edits.push_back(Edit{at, at, it.key(), xml});
        }
        for (auto it = intoEmptyRows.cbegin(); it != intoEmptyRows.cend(); ++it) {
            // A self-closing row's "/>" becomes ">", its new cells and "</row>".
            const Row& r = m_rows[it.key()];
            edits.push_back(Edit{r.closeStart, qsizetype(r.closeStart) + 2, key(int(r.row), 0),
                                 '>' + it.value() + "</" + p + "row>"});
        }
        QByteArray atEnd;
        // A new row goes before the larger-numbered stored row that starts earliest in the file.
        // If no stored row is larger, it is kept for the end; QMap keeps new rows ascending.
        for (auto it = newRows.cbegin(); it != newRows.cend(); ++it) {
            const QByteArray rowXml = '<' + p + "row r=\"" + QByteArray::number(it.key()) + "\">" + it.value() + "</" + p + "row>";
            qsizetype at = -1;
            for (const Row& r : m_rows) {
                if (int(r.row) > it.key() && (at < 0 || qsizetype(r.start) < at))
                    at = r.start;
            }
            if (at >= 0)
                edits.push_back(Edit{at, at, key(it.key(), 0), rowXml});
            else
                atEnd += rowXml;
        }
        // End rows go before </sheetData>, or replace a self-closing sheetData's "/>" with ">",
        // the rows and "</sheetData>". The order ~0 puts them after any other edit at that
        // position.
        if (!atEnd.isEmpty()) {
            if (m_sheetDataEmpty)
                edits.push_back(Edit{m_sheetDataCloseStart, m_sheetDataCloseStart + 2, ~quint64(0),
                                     '>' + atEnd + "</" + p + "sheetData>"});
            else
                edits.push_back(Edit{m_sheetDataCloseStart, m_sheetDataCloseStart, ~quint64(0), atEnd});
        }
    }

    // Edits sort by start and then by order, so several insertions at one point come out in
    // row-then-column order.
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
    // Long unchanged stretches go to the sink straight from the original bytes, without passing
    // through out.
    auto copy = [&](qsizetype from, qsizetype to) {
        if (to - from >= kPiece) {
            flush();
            sink(QByteArrayView(m_xml).sliced(from, to - from));
        } else {
            out.append(m_xml.constData() + from, to - from);
        }
    };
    // Stored cells whose content was replaced come in file order; their XML is
    // generated straight into the output while merging with the other edits, so a
    // million changed cells need neither a million edits nor a million buffers.
    // Other edits at the same place keep the order of their keys, as sorted above.
    auto findReplaced = changeFinder();
    size_t nextCell = 0;
    const ChangeStore::Record* replacedData = nullptr;
    // Moves nextCell to the next stored cell whose content is replaced; replacedData is null once
    // none remain.
    auto nextReplaced = [&] {
        replacedData = nullptr;
        for (; nextCell < m_cells.size(); ++nextCell) {
            const ChangeStore::Record* change = findReplaced(m_cells[nextCell]);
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
            const Entry& e = m_cells[nextCell];
            const Edit& other = edits[nextEdit];
            // The replaced cell goes first when it starts earlier, or when it starts at the same
            // offset with a smaller key.
            takeReplaced = qsizetype(e.offset) != other.start ? qsizetype(e.offset) < other.start
                                                               : key(e.row, e.column) < other.order;
        }
        Edit edit;
        if (takeReplaced) {
            const Entry& e = m_cells[nextCell];
            edit = Edit{qsizetype(e.offset), qsizetype(e.offset) + e.length, key(e.row, e.column), {}, replacedData};
            ++nextCell;
            nextReplaced();
        } else {
            edit = std::move(edits[nextEdit++]);
        }
        // Bytes between the previous edit and this one are copied unchanged.
        if (edit.start > cursor)
            copy(cursor, edit.start);
        if (edit.cell)
            appendCellXml(out, int(edit.order >> 16), int(edit.order & 0xFFFF), m_changed.data(*edit.cell));
        else
            out += edit.bytes;
        // max keeps the cursor from moving back when an edit starts inside a range that has
        // already been replaced.
        cursor = std::max(cursor, edit.end);
        if (out.size() >= kPiece)
            flush();
    }
    // The tail after the last edit is copied, then whatever remains in out is handed over.
    copy(cursor, m_xml.size());
    flush();
}

} // namespace padwell::builtin
