// Text functions: CONCATENATE, LEFT, MID, LEN, TRIM, SUBSTITUTE, FIND, TEXT, VALUE, ...

#include "formula/arguments.h"
#include "formula/call.h"
#include "formula/functiontable.h"
#include "formula/wildcard.h"

#include "numberformat/numberformat.h"

#include <QHash>

#include <cmath>

namespace padwell::formula
{
namespace
{

Value textResult(QString text)
{
    if (text.size() > MaxCellTextLength)
        return Value::fromError(ErrorCode::Value);
    return Value::fromText(std::move(text));
}

// A count argument (characters, start position) truncated to a whole number; `fallback`
// when the argument was left out.
bool count(std::span<const Value> args, size_t i, double fallback, double& out, Value& error,
           const Evaluator& e)
{
    if (i >= args.size()) {
        out = fallback;
        return true;
    }
    const Value n = Coercion::toNumber(args[i], e.date1904());
    if (n.isError()) {
        error = n;
        return false;
    }
    out = std::trunc(n.number);
    return true;
}

Value concatenateFunction(std::span<const Value> args, const Evaluator&)
{
    QString out;
    for (size_t i = 0; i < args.size(); ++i)
        out += Arguments::text(args, i);
    return textResult(std::move(out));
}

// CONCAT and TEXTJOIN read whole ranges.
Operand concatFunction(Call& call)
{
    QString out;
    Value error;
    for (int i = 0; i < call.count(); ++i) {
        call.forEachValue(i, [&](const Value& v, bool) {
            if (v.isError()) {
                error = v;
                return false;
            }
            out += Coercion::toText(v).text;
            return true;
        });
        if (error.isError())
            return error;
    }
    return textResult(std::move(out));
}

Operand textjoinFunction(Call& call)
{
    const Value delimiter = call.text(0);
    if (delimiter.isError())
        return delimiter;
    const Value ignoreEmpty = call.boolean(1);
    if (ignoreEmpty.isError())
        return ignoreEmpty;
    QString out;
    bool first = true;
    Value error;
    for (int i = 2; i < call.count(); ++i) {
        call.forEachValueWithEmpty(i, [&](const Value& v, bool) {
            if (v.isError()) {
                error = v;
                return false;
            }
            const QString text = Coercion::toText(v).text;
            if (text.isEmpty() && ignoreEmpty.number != 0)
                return true;
            if (!first)
                out += delimiter.text;
            out += text;
            first = false;
            return true;
        });
        if (error.isError())
            return error;
    }
    return textResult(std::move(out));
}

template <bool fromLeft> Value sideFunction(std::span<const Value> args, const Evaluator& e)
{
    const QString text = Arguments::text(args, 0);
    double n = 1;
    Value error;
    if (!count(args, 1, 1, n, error, e))
        return error;
    if (n < 0)
        return Value::fromError(ErrorCode::Value);
    const qsizetype length = qsizetype(std::min(n, double(text.size())));
    return Value::fromText(fromLeft ? text.left(length) : text.right(length));
}

Value midFunction(std::span<const Value> args, const Evaluator& e)
{
    const QString text = Arguments::text(args, 0);
    double start = 1, n = 0;
    Value error;
    if (!count(args, 1, 1, start, error, e) || !count(args, 2, 0, n, error, e))
        return error;
    if (start < 1 || n < 0)
        return Value::fromError(ErrorCode::Value);
    if (start > double(text.size()))
        return Value::fromText(QString());
    return Value::fromText(
        text.mid(qsizetype(start) - 1, qsizetype(std::min(n, double(text.size())))));
}

Value lenFunction(std::span<const Value> args, const Evaluator&)
{
    return Value::fromNumber(double(Arguments::text(args, 0).size()));
}

// TRIM drops spaces at both ends and keeps one between words; other white space stays.
Value trimFunction(std::span<const Value> args, const Evaluator&)
{
    const QString text = Arguments::text(args, 0);
    QString out;
    out.reserve(text.size());
    bool pendingSpace = false;
    for (const QChar c : text) {
        if (c == QLatin1Char(' ')) {
            pendingSpace = !out.isEmpty();
            continue;
        }
        if (pendingSpace)
            out += QLatin1Char(' ');
        pendingSpace = false;
        out += c;
    }
    return Value::fromText(out);
}

Value upperFunction(std::span<const Value> args, const Evaluator&)
{
    return Value::fromText(Arguments::text(args, 0).toUpper());
}

Value lowerFunction(std::span<const Value> args, const Evaluator&)
{
    return Value::fromText(Arguments::text(args, 0).toLower());
}

// PROPER: the first letter of every run of letters upper case, the rest lower case.
Value properFunction(std::span<const Value> args, const Evaluator&)
{
    QString text = Arguments::text(args, 0);
    bool afterLetter = false;
    for (QChar& c : text) {
        const bool letter = c.isLetter();
        c = letter && !afterLetter ? c.toUpper() : c.toLower();
        afterLetter = letter;
    }
    return Value::fromText(text);
}

Value exactFunction(std::span<const Value> args, const Evaluator&)
{
    return Value::fromBoolean(Arguments::text(args, 0) == Arguments::text(args, 1));
}

Value substituteFunction(std::span<const Value> args, const Evaluator& e)
{
    QString text = Arguments::text(args, 0);
    const QString from = Arguments::text(args, 1);
    const QString to = Arguments::text(args, 2);
    if (from.isEmpty())
        return Value::fromText(text);
    if (args.size() < 4)
        return textResult(text.replace(from, to));
    double instance = 0;
    Value error;
    if (!count(args, 3, 1, instance, error, e))
        return error;
    if (instance < 1)
        return Value::fromError(ErrorCode::Value);
    qsizetype at = -from.size();
    for (double seen = 0; seen < instance; ++seen) {
        at = text.indexOf(from, at + from.size());
        if (at < 0)
            return Value::fromText(text);
    }
    return textResult(text.replace(at, from.size(), to));
}

Value replaceFunction(std::span<const Value> args, const Evaluator& e)
{
    QString text = Arguments::text(args, 0);
    double start = 1, n = 0;
    Value error;
    if (!count(args, 1, 1, start, error, e) || !count(args, 2, 0, n, error, e))
        return error;
    if (start < 1 || n < 0)
        return Value::fromError(ErrorCode::Value);
    const qsizetype from = qsizetype(std::min(start - 1, double(text.size())));
    const qsizetype length = qsizetype(std::min(n, double(text.size() - from)));
    return textResult(text.replace(from, length, Arguments::text(args, 3)));
}

Value reptFunction(std::span<const Value> args, const Evaluator& e)
{
    const QString text = Arguments::text(args, 0);
    double n = 0;
    Value error;
    if (!count(args, 1, 0, n, error, e))
        return error;
    if (n < 0 || double(text.size()) * n > double(MaxCellTextLength))
        return Value::fromError(ErrorCode::Value);
    return Value::fromText(text.repeated(qsizetype(n)));
}

// FIND (exact case, no wildcards) and SEARCH (any case, wildcards): the 1-based position.
template <bool search> Value findFunction(std::span<const Value> args, const Evaluator& e)
{
    const QString needle = Arguments::text(args, 0);
    const QString haystack = Arguments::text(args, 1);
    double start = 1;
    Value error;
    if (!count(args, 2, 1, start, error, e))
        return error;
    if (start < 1 || start > double(haystack.size()) + 1)
        return Value::fromError(ErrorCode::Value);
    const qsizetype from = qsizetype(start) - 1;
    qsizetype at;
    if (search)
        at = Wildcard(needle).findIn(haystack, from);
    else
        at = haystack.indexOf(needle, from, Qt::CaseSensitive);
    if (at < 0)
        return Value::fromError(ErrorCode::Value);
    return Value::fromNumber(double(at + 1));
}

Value valueFunction(std::span<const Value> args, const Evaluator& e)
{
    const Value& v = args[0];
    if (v.isNumber() || v.isEmpty())
        return Value::fromNumber(v.number);
    if (v.isText()) {
        if (const auto n = Coercion::numberFromText(v.text, e.date1904()))
            return Value::fromNumber(*n);
    }
    return Value::fromError(ErrorCode::Value);
}

// TEXT renders through the cells' number-format renderer; format codes repeat across a
// sheet's formulas, so each is parsed once.
Value textFunction(std::span<const Value> args, const Evaluator& e)
{
    const QString code = Arguments::text(args, 1);
    thread_local QHash<QString, numberformat::NumberFormat> formats;
    auto found = formats.constFind(code);
    if (found == formats.constEnd()) {
        if (formats.size() > 256)
            formats.clear();
        found = formats.insert(code, numberformat::NumberFormat::parse(code));
    }
    const Value& v = args[0];
    if (v.isText()) {
        if (const auto n = Coercion::numberFromText(v.text, e.date1904()))
            return Value::fromText(found->format(*n, e.date1904()));
        return Value::fromText(found->formatText(v.text));
    }
    if (v.isBoolean())
        return Value::fromText(found->formatText(Coercion::toText(v).text));
    return Value::fromText(found->format(v.number, e.date1904()));
}

// Codes 128 to 159 of the Windows Latin-1 code page, which CHAR and CODE follow as the
// application does on Windows; the five codes it leaves free stand for themselves.
constexpr char16_t kWindows1252[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

Value charFunction(std::span<const Value> args, const Evaluator& e)
{
    double n = 0;
    if (const Value error = Arguments::numbers(args, &n, e); error.isError())
        return error;
    n = std::trunc(n);
    if (n < 1 || n > 255)
        return Value::fromError(ErrorCode::Value);
    const int code = int(n);
    return Value::fromText(
        QString(QChar(code >= 128 && code < 160 ? kWindows1252[code - 128] : char16_t(code))));
}

Value codeFunction(std::span<const Value> args, const Evaluator&)
{
    const QString text = Arguments::text(args, 0);
    if (text.isEmpty())
        return Value::fromError(ErrorCode::Value);
    const char16_t c = text.front().unicode();
    if (c < 128 || (c >= 160 && c < 256))
        return Value::fromNumber(c);
    for (int k = 0; k < 32; ++k) {
        if (kWindows1252[k] == c)
            return Value::fromNumber(128 + k);
    }
    // The code page has no code for it: "?", as the application answers.
    return Value::fromNumber(63);
}

Value tFunction(std::span<const Value> args, const Evaluator&)
{
    return args[0].isText() ? args[0] : Value::fromText(QString());
}

// CLEAN drops the control characters 0 to 31.
Value cleanFunction(std::span<const Value> args, const Evaluator&)
{
    QString text = Arguments::text(args, 0);
    text.removeIf([](QChar c) { return c.unicode() < 32; });
    return Value::fromText(text);
}

} // namespace

void addTextFunctions(std::vector<FunctionSpec>& table)
{
    const int any = FunctionSpec::kAnyCount;
    table.push_back({"CONCATENATE", 1, any, concatenateFunction});
    table.push_back({"CONCAT", 1, any, nullptr, concatFunction});
    table.push_back({"TEXTJOIN", 3, any, nullptr, textjoinFunction});
    table.push_back({"LEFT", 1, 2, sideFunction<true>});
    table.push_back({"RIGHT", 1, 2, sideFunction<false>});
    table.push_back({"MID", 3, 3, midFunction});
    table.push_back({"LEN", 1, 1, lenFunction});
    table.push_back({"TRIM", 1, 1, trimFunction});
    table.push_back({"UPPER", 1, 1, upperFunction});
    table.push_back({"LOWER", 1, 1, lowerFunction});
    table.push_back({"PROPER", 1, 1, properFunction});
    table.push_back({"EXACT", 2, 2, exactFunction});
    table.push_back({"SUBSTITUTE", 3, 4, substituteFunction});
    table.push_back({"REPLACE", 4, 4, replaceFunction});
    table.push_back({"REPT", 2, 2, reptFunction});
    table.push_back({"FIND", 2, 3, findFunction<false>});
    table.push_back({"SEARCH", 2, 3, findFunction<true>});
    table.push_back({"VALUE", 1, 1, valueFunction});
    table.push_back({"TEXT", 2, 2, textFunction});
    table.push_back({"CHAR", 1, 1, charFunction});
    table.push_back({"CODE", 1, 1, codeFunction});
    table.push_back({"T", 1, 1, tFunction});
    table.push_back({"CLEAN", 1, 1, cleanFunction});
}

} // namespace padwell::formula
