// TColor conversions and the colours kept on widgets.
#include "platform/ui/tcolor.h"

#include <QApplication>
#include <QVariant>
#include <QWidget>

namespace {

const char kBackProperty[] = "nmqColor";
const char kTextProperty[] = "nmqFontColor";

bool isSystem(TColor color) { return color < 0; }

bool editsText(const QWidget *widget) { return widget->metaObject()->indexOfProperty("readOnly") >= 0; }

QPalette::ColorRole backgroundRole(const QWidget *widget) {
  return editsText(widget) ? QPalette::Base : QPalette::Window;
}

QPalette::ColorRole textRole(const QWidget *widget) { return editsText(widget) ? QPalette::Text : QPalette::WindowText; }

}  // namespace

QPalette::ColorRole systemColorRole(TColor color) {
  if (!isSystem(color)) return QPalette::NoRole;
  switch (color & 0xFF) {
    case 2: return QPalette::Highlight;
    case 3: return QPalette::Mid;
    case 5: return QPalette::Base;
    case 8: return QPalette::Text;
    case 9: return QPalette::HighlightedText;
    case 13: return QPalette::Highlight;
    case 15: return QPalette::Button;
    case 16: return QPalette::Dark;
    case 17: return QPalette::PlaceholderText;
    case 19: return QPalette::WindowText;
    case 20: return QPalette::Light;
    default: return QPalette::NoRole;
  }
}

QColor toQColor(TColor color) {
  if (isSystem(color)) {
    const QPalette::ColorRole role = systemColorRole(color);
    const QPalette palette = QApplication::palette();
    return role == QPalette::NoRole ? palette.color(QPalette::Window) : palette.color(role);
  }
  const quint32 bgr = quint32(color);
  return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

TColor fromQColor(const QColor &color) {
  return TColor(quint32(color.red()) | (quint32(color.green()) << 8) | (quint32(color.blue()) << 16));
}

TColor ColorToRGB(TColor color) { return isSystem(color) ? fromQColor(toQColor(color)) : color; }

TColor widgetColor(const QWidget *widget) {
  const QVariant kept = widget->property(kBackProperty);
  if (kept.isValid()) return kept.toInt();
  return editsText(widget) ? clWindow : clBtnFace;
}

void setWidgetColor(QWidget *widget, TColor color) {
  widget->setProperty(kBackProperty, color);
  QPalette palette = widget->palette();
  palette.setColor(backgroundRole(widget), toQColor(color));
  widget->setPalette(palette);
  widget->setAutoFillBackground(true);
}

TColor widgetFontColor(const QWidget *widget) {
  const QVariant kept = widget->property(kTextProperty);
  return kept.isValid() ? kept.toInt() : clWindowText;
}

void setWidgetFontColor(QWidget *widget, TColor color) {
  widget->setProperty(kTextProperty, color);
  QPalette palette = widget->palette();
  palette.setColor(textRole(widget), toQColor(color));
  widget->setPalette(palette);
}

bool IdentToColor(const QString &ident, TColor &color) {
  struct Named {
    const char *name;
    TColor color;
  };
  static const Named kNames[] = {
      {"clBlack", 0x000000},      {"clMaroon", 0x000080},     {"clGreen", 0x008000},
      {"clOlive", 0x008080},      {"clNavy", 0x800000},       {"clPurple", 0x800080},
      {"clTeal", 0x808000},       {"clGray", 0x808080},       {"clSilver", 0xC0C0C0},
      {"clRed", 0x0000FF},        {"clLime", 0x00FF00},       {"clYellow", 0x00FFFF},
      {"clBlue", 0xFF0000},       {"clFuchsia", 0xFF00FF},    {"clAqua", 0xFFFF00},
      {"clLtGray", 0xC0C0C0},     {"clDkGray", 0x808080},     {"clWhite", 0xFFFFFF},
      {"clMoneyGreen", 0xC0DCC0}, {"clSkyBlue", 0xF0CAA6},    {"clCream", 0xF0FBFF},
      {"clMedGray", 0xA4A0A0},    {"clScrollBar", systemColor(0)},
      {"clBackground", systemColor(1)},          {"clActiveCaption", systemColor(2)},
      {"clInactiveCaption", systemColor(3)},     {"clMenu", systemColor(4)},
      {"clWindow", systemColor(5)},              {"clWindowFrame", systemColor(6)},
      {"clMenuText", systemColor(7)},            {"clWindowText", systemColor(8)},
      {"clCaptionText", systemColor(9)},         {"clActiveBorder", systemColor(10)},
      {"clInactiveBorder", systemColor(11)},     {"clAppWorkSpace", systemColor(12)},
      {"clHighlight", systemColor(13)},          {"clHighlightText", systemColor(14)},
      {"clBtnFace", systemColor(15)},            {"clBtnShadow", systemColor(16)},
      {"clGrayText", systemColor(17)},           {"clBtnText", systemColor(18)},
      {"clInactiveCaptionText", systemColor(19)}, {"clBtnHighlight", systemColor(20)},
      {"cl3DDkShadow", systemColor(21)},         {"cl3DLight", systemColor(22)},
      {"clInfoText", systemColor(23)},           {"clInfoBk", systemColor(24)},
  };
  const QString wanted = ident.trimmed();
  for (const Named &n : kNames)
    if (wanted.compare(QLatin1String(n.name), Qt::CaseInsensitive) == 0) {
      color = n.color;
      return true;
    }
  return false;
}
