#pragma once

#include <QString>

namespace padwell
{

inline constexpr char16_t ProductName[] = u"Padwell";

// The product name shortened by whole words: the last word always goes, and more
// go while the rest is longer than 40 characters. A name without a space stays whole.
QString shortenedTitle(const QString& productName);

// The caption of every box shown without one of its own.
const QString& ApplicationTitle();
void SetApplicationTitle(const QString& productName = QString::fromUtf16(ProductName));

} // namespace padwell
