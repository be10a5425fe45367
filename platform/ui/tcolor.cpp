// TColor conversions and the colours kept on widgets.
#include "platform/ui/tcolor.h"

#include <QApplication>
#include <QVariant>
#include <QWidget>

namespace {

// These keep the TColor last set, because the palette holds only the resolved QColor; a system
// colour is read back as itself, not as its current RGB.
const char kBackProperty[] = "nmqColor";
const char kTextProperty[] = "nmqFontColor";

// Negative values are system colours; fromQColor never gives one, since its largest value is
// 0xFFFFFF.
bool isSystem(TColor color) { return color < 0; }

// Any widget with a readOnly property counts as editing text and uses the Base and Text roles
// instead of Window and WindowText.
bool editsText(const QWidget *widget) { return widget->metaObject()->indexOfProperty("readOnly") >= 0; }

QPalette::ColorRole backgroundRole(const QWidget *widget) {
  return editsText(widget) ? QPalette::Base : QPalette::Window;
}

QPalette::ColorRole textRole(const QWidget *widget) { return editsText(widget) ? QPalette::Text : QPalette::WindowText; }

}  // namespace

namespace {

// The palette role and colour group of each system colour: the role of the
// same meaning (captions are highlighted, the inactive caption in the
// inactive group; hints are tooltips).
struct SystemColor {
  QPalette::ColorGroup group;
  QPalette::ColorRole role;
};

SystemColor systemColorOf(TColor color) {
  constexpr QPalette::ColorGroup active = QPalette::Active, inactive = QPalette::Inactive;
  // Only the low byte chooses the entry; any index outside 0 to 24 gives NoRole.
  switch (color & 0xFF) {
    case 0: return {active, QPalette::Button};            // clScrollBar
    case 1: return {active, QPalette::Dark};              // clBackground
    case 2: return {active, QPalette::Highlight};         // clActiveCaption
    case 3: return {inactive, QPalette::Highlight};       // clInactiveCaption
    case 4: return {active, QPalette::Window};            // clMenu
    case 5: return {active, QPalette::Base};              // clWindow
    case 6: return {active, QPalette::Shadow};            // clWindowFrame
    case 7: return {active, QPalette::WindowText};        // clMenuText
    case 8: return {active, QPalette::Text};              // clWindowText
    case 9: return {active, QPalette::HighlightedText};   // clCaptionText
    case 10: case 11: return {active, QPalette::Window};  // clActiveBorder, clInactiveBorder
    case 12: return {active, QPalette::Dark};             // clAppWorkSpace
    case 13: return {active, QPalette::Highlight};        // clHighlight
    case 14: return {active, QPalette::HighlightedText};  // clHighlightText
    case 15: return {active, QPalette::Button};           // clBtnFace
    case 16: return {active, QPalette::Dark};             // clBtnShadow
    case 17: return {active, QPalette::PlaceholderText};  // clGrayText
    case 18: return {active, QPalette::ButtonText};       // clBtnText
    case 19: return {inactive, QPalette::HighlightedText};  // clInactiveCaptionText
    case 20: return {active, QPalette::Light};            // clBtnHighlight
    case 21: return {active, QPalette::Shadow};           // cl3DDkShadow
    case 22: return {active, QPalette::Midlight};         // cl3DLight
    case 23: return {active, QPalette::ToolTipText};      // clInfoText
    case 24: return {active, QPalette::ToolTipBase};      // clInfoBk
    default: return {active, QPalette::NoRole};
  }
}

}  // namespace

// Colours that are not system colours have no role.
QPalette::ColorRole systemColorRole(TColor color) {
  return isSystem(color) ? systemColorOf(color).role : QPalette::NoRole;
}

QColor toQColor(TColor color) {
  if (isSystem(color)) {
    const SystemColor system = systemColorOf(color);
    // The application palette is read at call time; a later palette change does not reach colours
    // already set on widgets.
    const QPalette palette = QApplication::palette();
    // NoRole falls back to the window colour.
    return system.role == QPalette::NoRole ? palette.color(QPalette::Window) : palette.color(system.group, system.role);
  }
  // Plain colours are stored as BGR with red in the low byte: 0x123456 gives red 0x56, green 0x34
  // and blue 0x12.
  const quint32 bgr = quint32(color);
  return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

TColor fromQColor(const QColor &color) {
  // Alpha is dropped.
  return TColor(quint32(color.red()) | (quint32(color.green()) << 8) | (quint32(color.blue()) << 16));
}

// System colours resolve to their current RGB; other colours pass unchanged.
TColor ColorToRGB(TColor color) { return isSystem(color) ? fromQColor(toQColor(color)) : color; }

TColor widgetColor(const QWidget *widget) {
  const QVariant kept = widget->property(kBackProperty);
  // Only the property is read; when it is unset the default is clWindow for text edits and
  // clBtnFace for other widgets, whatever palette the widget has.
  if (kept.isValid()) return kept.toInt();
  return editsText(widget) ? clWindow : clBtnFace;
}

void setWidgetColor(QWidget *widget, TColor color) {
  widget->setProperty(kBackProperty, color);
  QPalette palette = widget->palette();
  palette.setColor(backgroundRole(widget), toQColor(color));
  widget->setPalette(palette);
  // Needed so that the background role is painted behind the widget.
  widget->setAutoFillBackground(true);
}

TColor widgetFontColor(const QWidget *widget) {
  const QVariant kept = widget->property(kTextProperty);
  // When unset, every widget answers clWindowText, text edits included.
  return kept.isValid() ? kept.toInt() : clWindowText;
}

void setWidgetFontColor(QWidget *widget, TColor color) {
  widget->setProperty(kTextProperty, color);
  QPalette palette = widget->palette();
  // The text role follows the same edit test as the background role.
  palette.setColor(textRole(widget), toQColor(color));
  widget->setPalette(palette);
}

bool IdentToColor(const QString &ident, TColor &color) {
  struct Named {
    const char *name;
    TColor color;
  };
  // Plain colours are written in the BGR order that toQColor reads; some names share a value.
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
  // Surrounding spaces are ignored and case does not matter: " clred " matches clRed.
  const QString wanted = ident.trimmed();
  for (const Named &n : kNames)
    if (wanted.compare(QLatin1String(n.name), Qt::CaseInsensitive) == 0) {
      color = n.color;
      return true;
    }
  // An unknown name leaves color unchanged.
  return false;
}
