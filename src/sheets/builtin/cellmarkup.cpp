#include "cellmarkup.h"

#include "sharedstrings.h"
#include "xmlscanner.h"
#include "xmltext.h"

#include <charconv>

namespace padwell::builtin {

double CellMarkup::number(QByteArrayView text, bool& ok)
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

CellMarkup::Parts CellMarkup::read(QByteArrayView span, bool wantFormulaText)
{
    Parts parts;
    XmlScanner scanner(span);
    XmlTag tag;
    if (!scanner.next(tag))
        return parts;
    parts.type = tag.attribute("t").value_or(QByteArrayView());
    if (tag.kind != XmlTag::Kind::Open)
        return parts;
    const QByteArrayView cellName = tag.qualifiedName;
    int phonetic = 0;
    while (scanner.next(tag)) {
        if (tag.kind == XmlTag::Kind::Other)
            continue;
        if (tag.kind == XmlTag::Kind::Close && tag.qualifiedName == cellName)
            break;
        const QByteArrayView name = tag.localName();
        if (name == "rPh") {
            phonetic += tag.kind == XmlTag::Kind::Open ? 1 : tag.kind == XmlTag::Kind::Close ? -1 : 0;
        } else if (name == "f" && tag.kind != XmlTag::Kind::Close) {
            Formula f;
            f.type = tag.attribute("t").value_or(QByteArrayView()).toByteArray();
            f.ref = tag.attribute("ref").value_or(QByteArrayView()).toByteArray();
            f.si = tag.attribute("si").value_or(QByteArrayView()).toByteArray();
            parts.formulaStart = tag.start;
            parts.formulaEnd = tag.end;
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

CellData CellMarkup::decode(QByteArrayView span, int style, const SharedStrings& strings)
{
    const Parts parts = read(span, false);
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
    if (type == "s") {
        bool ok = false;
        const double index = number(v, ok);
        data.kind = CellData::Kind::Text;
        data.text = ok && index >= 0 && index < double(strings.count()) ? strings.at(qsizetype(index)) : QString();
    } else if (type == "str" || type == "d") {
        data.kind = CellData::Kind::Text;
        data.text = XmlText::unescapeCellText(v);
    } else if (type == "b") {
        data.kind = CellData::Kind::Boolean;
        const QByteArrayView t = v.trimmed();
        data.number = (t == "1" || t == "true") ? 1 : 0;
    } else if (type == "e") {
        data.kind = CellData::Kind::Error;
        data.text = XmlText::unescape(v).trimmed();
    } else {
        bool ok = false;
        data.number = number(v, ok);
        if (ok) {
            data.kind = CellData::Kind::Number;
        } else if (!v.trimmed().isEmpty()) {
            data.kind = CellData::Kind::Text;
            data.text = XmlText::unescapeCellText(v);
        }
    }
    return data;
}

// What a written cell becomes: <c r="B2" s="5" t="inlineStr"><is><t>text</t></is></c>.
// Strings go inline, so the shared string table (and every other part) stays as it
// was; the application moves them into its table the next time it saves.
void CellMarkup::append(QByteArray& out, const QByteArray& prefix, int row, int column, const CellData& data)
{
    // Called once per changed cell on save: every piece goes straight into `out`,
    // with no temporaries.
    const QByteArray& p = prefix;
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
    if (data.style != 0) {
        out += " s=\"";
        out.append(reference, std::to_chars(reference, end, data.style).ptr - reference);
        out += '"';
    }
    switch (data.kind) {
    case CellData::Kind::Empty:
        out += "/>";
        return;
    case CellData::Kind::Number: {
        out += '>';
        open("v>");
        char number[32];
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

} // namespace padwell::builtin
