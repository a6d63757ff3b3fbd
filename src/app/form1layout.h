#pragma once

#include <QColor>
#include <QPalette>
#include <QRect>
#include <QWidget>

namespace padwell
{

// The window's layout is kept in twips, 15 to a pixel.
inline constexpr int TwipsPerPixel = 15;

constexpr int pixels(int twips)
{
    return (twips + TwipsPerPixel / 2) / TwipsPerPixel;
}

struct Twips {
    int left;
    int top;
    int width;
    int height;
};

inline QRect pixels(Twips t)
{
    return QRect(pixels(t.left), pixels(t.top), pixels(t.width), pixels(t.height));
}

inline void setBackground(QWidget* widget, const QColor& colour)
{
    // Buttons paint their background in the Button role, everything else in Window.
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    palette.setColor(widget->backgroundRole(), colour);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

} // namespace padwell
