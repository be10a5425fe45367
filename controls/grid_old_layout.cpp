// LoadOldLayout: the grid's layouts of the old ini format, kept for stored
// files. Sections start with "[\", keys are "key=value" lines, an empty
// line ends a section; only the sections of "s17_Layout" are understood:
//   [\s17_Layout]                         ShowGroupPanel, FitColumnsInGrid
//   [\s17_Layout\Band\Band<n>]            ignored (n must be 0)
//   [\s17_Layout\Columns\s17_Layout_Col_<field>]
//                                         Visible, Index, Width, GroupIndex,
//                                         Caption, ColIndex
#include <algorithm>

#include "controls/db_grid.h"
#include "data/datasource.h"
#include "foundation/internal_warning.h"
#include "foundation/message_output.h"
#include "platform/string_list.h"

namespace {

// The section headers are matched with startsWith, so text after a header's prefix is not checked;
// the band and column prefixes stop just before the band number or field name, which Section reads
// up to the closing bracket.
const QString kGridSection = QStringLiteral("[\\s17_Layout]");
const QString kBandSection = QStringLiteral("[\\s17_Layout\\Band\\Band");
const QString kColumnSection = QStringLiteral("[\\s17_Layout\\Columns\\s17_Layout_Col_");
const QString kPrefix = QStringLiteral("TnmqDBGrid.LoadOldLayout : ");

// Grid-section keys that are accepted and skipped; any other unknown key in the grid section gives
// a warning.
const QStringList kIgnoredGridKeys = {
    "ShowGrid", "ShowPreviewGrid", "BandRowCount", "DefaultRowHeight", "HeaderPanelRowCount", "ShowNewItemRow",
    "ShowRowFooter", "ShowSummaryFooter", "AutoHeight", "SortOnIncSearch", "SortGotoTop", "HeaderColor", "Color",
    "HeaderFont", "Font"};

// Succeeds only if the trimmed text is non-empty and parses whole as an int. For example, " 12 "
// gives 12 and true, while "12a" gives false. value is overwritten even on failure, with 0.
bool toInt(const QString &text, int &value) {
  bool ok = false;
  value = text.trimmed().toInt(&ok);
  return ok && !text.trimmed().isEmpty();
}

// One pass over the lines; each message of the step goes out as a warning.
class OldLayoutReader {
 public:
  // options_ starts as a copy of the grid's current options, so FitColumnsInGrid changes only its
  // own flag. The copy is written back once, when Read ends.
  explicit OldLayoutReader(TnmqDBGrid &grid) : grid_(grid), options_(grid.nmqGridOptions()) {}

  // Settings already read still apply after a Stop, because the write-back runs after the loop
  // either way. The group panel is toggled only if a ShowGroupPanel key was seen (showGroupPanel_
  // >= 0) and its wanted state differs from the current one.
  void Read(const TStringList &lines) {
    for (int i = 0; i < lines.Count() && !stopped_; ++i) Line(lines[i]);
    if (options_ != grid_.nmqGridOptions()) grid_.SetnmqGridOptions(options_);
    if (showGroupPanel_ >= 0 && (showGroupPanel_ == 1) != grid_.GroupByBoxVisible()) grid_.ToggleGroupPanel();
  }

 private:
  void Warn(const QString &text) { LogInternalWarning(kPrefix + text, &grid_, grid_.Datasource()); }
  void Stop(const QString &text) {
    Warn(text);
    stopped_ = true;
  }

  // Only lines that are not headers are split. The text before the first '=' is the key and the
  // rest is the value, cut to 255 characters. A line without '=' has an empty key and the whole
  // line as its value.
  void Line(const QString &line) {
    QString key, value;
    if (!line.startsWith(QStringLiteral("[\\"))) {
      const int eq = int(line.indexOf(QLatin1Char('=')));
      key = eq < 0 ? QString() : line.left(eq);
      value = (eq < 0 ? line : line.mid(eq + 1)).left(255);
    }
    // An empty line resets to state 0 and drops the column, so the next non-empty line must be a
    // section header. A header that follows keys without an empty line reaches GridKey with an
    // empty key and is warned about.
    if (line.isEmpty()) {
      state_ = 0;
      column_ = nullptr;
      return;
    }
    // State 0 waits for a header, 1 is the grid section, 2 is a band section whose keys are
    // skipped, and 3 is a column section. Keys of a column that was not found are skipped.
    switch (state_) {
      case 0: Section(line); break;
      case 1: GridKey(key, value); break;
      case 3: if (column_) ColumnKey(key, value); break;
      default: break;
    }
  }

  void Section(const QString &line) {
    if (line.startsWith(kGridSection)) {
      state_ = 1;
    } else if (line.startsWith(kBandSection)) {
      // For example, "[\s17_Layout\Band\Band0]" leaves rest "0]", close 1 and band 0. A missing
      // bracket or a non-integer number ends the whole read.
      const QString rest = line.mid(kBandSection.size());
      const int close = int(rest.indexOf(QLatin1Char(']')));
      int band = 0;
      if (close < 0) return Stop(QStringLiteral("Fehler beim Ermitteln der Band-Nummer, schliessende Klammer fehlt"));
      if (!toInt(rest.left(close), band)) return Stop(QStringLiteral("Fehler beim Ermitteln der Band-Nummer, kein Integer"));
      if (band != 0) Warn(QStringLiteral("es werden keine Grids mit mehreren Baendern unterstuetzt"));
      state_ = 2;
    } else if (line.startsWith(kColumnSection)) {
      const QString rest = line.mid(kColumnSection.size());
      const int close = int(rest.indexOf(QLatin1Char(']')));
      if (close < 0) return Stop(QStringLiteral("Fehler beim Ermitteln der Spalte, schliessende Klammer fehlt"));
      const QString field = rest.left(close);
      column_ = grid_.FindColumnByFieldName(field, false);
      if (!column_) Warn(QStringLiteral("Die Spalte '") + field + QStringLiteral("' wurde nicht in der aktuellen Spaltenliste gefunden"));
      // State 3 is entered even when no column was found, so the section's keys are consumed
      // without effect until the next empty line.
      state_ = 3;
    } else {
      Warn(QStringLiteral("unerwartetes token : ") + line);
    }
  }

  void GridKey(const QString &key, const QString &value) {
    // Only the value "1" means shown; any other value hides the panel. Read applies the result at
    // the end.
    if (key == QLatin1String("ShowGroupPanel")) showGroupPanel_ = value == QLatin1String("1") ? 1 : 0;
    else if (key == QLatin1String("FitColumnsInGrid"))
      value == QLatin1String("1") ? options_.Include(nmqFitColumnsInGridActive) : options_.Exclude(nmqFitColumnsInGridActive);
    else if (!kIgnoredGridKeys.contains(key))
      LogInternalWarning(kPrefix + QStringLiteral("unerwartetes Schluesselwort : ") + key, &grid_, grid_.Datasource());
  }

  // Index is clamped to the column range; for example, 9 with 5 columns gives 4. A negative
  // GroupIndex leaves the grouping as it is. ColIndex is only checked, never applied.
  void ColumnKey(const QString &key, const QString &value) {
    int n = 0;
    if (key == QLatin1String("Visible")) {
      column_->SetVisible(value == QLatin1String("1"));
    } else if (key == QLatin1String("Index")) {
      if (!toInt(value, n)) return Warn(QStringLiteral("kein IntegerWert fuer SpaltenIndex : ") + value);
      column_->SetIndex(std::clamp(n, 0, grid_.ColumnCount() - 1));
    } else if (key == QLatin1String("Width")) {
      if (!toInt(value, n)) return Warn(QStringLiteral("kein IntegerWert fuer Spaltenbreite : ") + value);
      column_->SetWidth(n);
    } else if (key == QLatin1String("GroupIndex")) {
      if (!toInt(value, n)) return Warn(QStringLiteral("kein IntegerWert fuer GruppenIndex : ") + value);
      if (n >= 0) column_->SetGroupIndex(n);
    } else if (key == QLatin1String("Caption")) {
      column_->SetCaption(value);
    } else if (key == QLatin1String("ColIndex")) {
      if (!toInt(value, n)) Warn(QStringLiteral("kein IntegerWert fuer ColIndex : ") + value);
    }
  }

  TnmqDBGrid &grid_;
  TNmqGridOptions options_;
  int state_ = 0;
  int showGroupPanel_ = -1;
  bool stopped_ = false;
  TnmqGridColumn *column_ = nullptr;
};

}  // namespace

// BeginUpdate and EndUpdate bracket the read, so the setters' effects wait for the last EndUpdate.
void TnmqDBGrid::LoadOldLayout(TStringList *list) {
  if (IsGridOk() != 0 || !list) return;
  if (list->Count() == 0) {
    LogInternalWarning(kPrefix + QStringLiteral("leere Liste wird nicht akzeptiert"), this, Datasource());
    return;
  }
  if (IsBanded()) {
    showError(QStringLiteral("Die Konvertierung von Spalten wird für Tabellen mit Bands nicht unterstützt.\n") +
              ComponentPath(this));
    return;
  }
  BeginUpdate();
  OldLayoutReader(*this).Read(*list);
  EndUpdate();
}
