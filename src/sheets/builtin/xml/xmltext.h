#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace padwell::builtin
{

// Every escaping and unescaping of XML text the engine does, in one place.
//
// SpreadsheetML adds its own layer on top of XML entities: characters that XML 1.0
// cannot carry (most control characters, and a carriage return that parsers would
// fold into a line feed) are written as _xHHHH_, and a literal "_x" that happens to
// look like such an escape is protected as _x005F_.
namespace XmlText
{

// Raw element text (entities, character references, CDATA sections) to a string.
// Does not touch _xHHHH_ escapes.
QString unescape(QByteArrayView raw);

// A text node of SpreadsheetML content (a cell string, a shared string): unescape,
// then decode _xHHHH_.
QString unescapeCellText(QByteArrayView raw);

// The reverse of unescapeCellText, for element content.
QByteArray escapeCellText(const QString& text);
// The same, appended to `out`.
void appendCellText(QByteArray& out, QStringView text);

// Plain element content (a formula): only the XML entities.
QByteArray escapeText(const QString& text);

// An attribute value, quoted with double quotes by the caller.
QByteArray escapeAttribute(const QString& value);

// Whether element text must be marked xml:space="preserve" to keep its whitespace.
bool needsSpacePreserve(const QString& text);

} // namespace XmlText

} // namespace padwell::builtin
