// TColor, the class library's 32-bit colour: blue, green and red bytes
// ($00BBGGRR) for explicit colours, and system colours as negative numbers
// ($FF0000nn, nn the system colour's index). Conversion to and from Qt's
// colours and palettes, and the colour kept on a widget.
#pragma once

#include <QColor>
#include <QPalette>
#include <QtGlobal>

class QWidget;

using TColor = qint32;

// Explicit colours.
inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clNavy = 0x800000;
inline constexpr TColor clOlive = 0x008080;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clAqua = 0xFFFF00;
inline constexpr TColor clFuchsia = 0xFF00FF;

// System colours (index nn as $FF0000nn).
constexpr TColor systemColor(int index) { return TColor(0xFF000000u | unsigned(index)); }
inline constexpr TColor clActiveCaption = systemColor(2);
inline constexpr TColor clInactiveCaption = systemColor(3);
inline constexpr TColor clWindow = systemColor(5);
inline constexpr TColor clWindowText = systemColor(8);
inline constexpr TColor clCaptionText = systemColor(9);
inline constexpr TColor clHighlight = systemColor(13);
inline constexpr TColor clBtnFace = systemColor(15);
inline constexpr TColor clBtnShadow = systemColor(16);
inline constexpr TColor clGrayText = systemColor(17);
inline constexpr TColor clInactiveCaptionText = systemColor(19);
inline constexpr TColor clBtnHighlight = systemColor(20);

// The colour of a class library colour name ("clYellow", "clBtnFace" ...,
// any letter case): true and the colour, or false for any other text.
bool IdentToColor(const QString &ident, TColor &color);

// The explicit colour of any TColor: system colours are looked up in the
// application's palette (ColorToRGB).
TColor ColorToRGB(TColor color);
QColor toQColor(TColor color);
// The explicit TColor of a Qt colour (alpha dropped).
TColor fromQColor(const QColor &color);
// The palette role a system colour stands for (clInfoBk the tooltip base,
// clBtnText the button text ...; the inactive caption's colours are those
// of the palette's inactive group); QPalette::NoRole for an explicit colour
// or an index without a role.
QPalette::ColorRole systemColorRole(TColor color);

// A widget's background and text colours as TColor. The value set last is
// kept on the widget, so a system colour reads back as itself; a widget
// never set answers its palette's colour, clWindow for widgets that edit
// text and clBtnFace otherwise.
TColor widgetColor(const QWidget *widget);
void setWidgetColor(QWidget *widget, TColor color);
TColor widgetFontColor(const QWidget *widget);
void setWidgetFontColor(QWidget *widget, TColor color);
