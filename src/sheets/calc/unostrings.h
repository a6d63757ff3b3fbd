#pragma once

// QString and OUString are both UTF-16, so the conversions copy code units as they are.

#include <QString>

#include <rtl/ustring.hxx>

namespace padwell::calc
{

inline QString toQString(const rtl::OUString& text)
{
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(text.getStr()), text.getLength());
}

inline rtl::OUString toOUString(const QString& text)
{
    return rtl::OUString(reinterpret_cast<const sal_Unicode*>(text.utf16()),
                         sal_Int32(text.size()));
}

} // namespace padwell::calc
