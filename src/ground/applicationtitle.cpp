/*
 * Keeps one title for the whole program. It starts as the product name and is replaced only
 * through SetApplicationTitle, which stores a word-shortened name.
 */
#include "ground/applicationtitle.h"

namespace padwell
{

namespace
{
QString& storedTitle()
{
    // A function-local static, built on first use.
    static QString title = QString::fromUtf16(ProductName);
    return title;
}
} // namespace

QString shortenedTitle(const QString& productName)
{
    QString title = productName;
    // A do-while, so when there is a space the last word always goes, even if the name is already
    // short.
    do {
        const qsizetype space = title.lastIndexOf(u' ');
        if (space < 0)
            break;
        title.truncate(space);
    } while (title.size() > 40);
    // A name that begins with a space can shorten to nothing, and then the full name is kept.
    return title.isEmpty() ? productName : title;
}

const QString& ApplicationTitle()
{
    return storedTitle();
}

void SetApplicationTitle(const QString& productName)
{
    storedTitle() = shortenedTitle(productName);
}

} // namespace padwell
