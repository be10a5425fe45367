// Grid layouts as ini text.
//
// Current format, written and read in memory with TMemIniFile, one section
// per stored object (<L> is the layout name, the grid's name for its ini
// file):
//   [<L>]                         Format=TnmqDBGrid.1, GroupByBox=0|1
//   [<L>_Col_<field>]             Index, Visible, Width, Caption, SortOrder
//                                 (0 none, 1 ascending, 2 descending),
//                                 SortIndex, GroupIndex, GroupSummaryKind,
//                                 GroupSummaryFormat
//   [<L>_FooterSummary_<n>]       Column (field name), Kind, Format
//   [<L>_GroupSummary_<n>]        Column, Kind, Format
//   [nmqOptions]                  FitColumnsInGrid=0|1 (lists only)
// A column without a field is stored as <L>_Col_TEMP_<index>. The old
// format (first line "[\<L>]") is converted by LoadOldLayout.
#include <QHeaderView>

#include "controls/db_grid.h"
#include "controls/grid_parts.h"
#include "controls/layout_ini.h"
#include "data/datasource.h"
#include "foundation/internal_warning.h"
#include "foundation/message_output.h"
#include "platform/ini_file.h"
#include "platform/string_list.h"

namespace {

const QString kFormat = QStringLiteral("TnmqDBGrid.1");
const QString kOptions = QStringLiteral("nmqOptions");
const QString kFit = QStringLiteral("FitColumnsInGrid");

// A column's section: layout, "_Col_" and the field name (the column's
// component name after RenameColumnsForLayout), so that grids sharing an
// ini file keep apart.
QString columnName(const QString &layout, const TnmqGridColumn *column, int index) {
  return LayoutColumnSection(layout, column->FieldName(), index);
}

QString summarySection(const QString &layout, bool footer, int n) {
  return layout + (footer ? QStringLiteral("_FooterSummary_") : QStringLiteral("_GroupSummary_")) + QString::number(n);
}

void writeSummaries(TMemIniFile &ini, const QString &layout, bool footer, const std::vector<TnmqSummaryItem> &items) {
  for (size_t n = 0; n < items.size(); ++n) {
    const QString section = summarySection(layout, footer, int(n));
    ini.WriteString(section, QStringLiteral("Column"), items[n].Column->FieldName());
    ini.WriteString(section, QStringLiteral("Kind"), QString::number(int(items[n].Kind)));
    ini.WriteString(section, QStringLiteral("Format"), items[n].Format);
  }
}

void writeLayout(const TnmqDBGrid &grid, TMemIniFile &ini, const QString &layout) {
  ini.WriteString(layout, QStringLiteral("Format"), kFormat);
  ini.WriteString(layout, QStringLiteral("GroupByBox"), grid.GroupByBoxVisible() ? "1" : "0");
  for (int i = 0; i < grid.ColumnCount(); ++i) {
    const TnmqGridColumn *c = grid.Columns(i);
    const QString s = columnName(layout, c, i);
    ini.WriteString(s, QStringLiteral("Index"), QString::number(i));
    ini.WriteString(s, QStringLiteral("Visible"), c->Visible() ? "1" : "0");
    ini.WriteString(s, QStringLiteral("Width"), QString::number(c->Width()));
    ini.WriteString(s, QStringLiteral("Caption"), c->Caption());
    ini.WriteString(s, QStringLiteral("SortOrder"), QString::number(int(c->SortOrder())));
    ini.WriteString(s, QStringLiteral("SortIndex"), QString::number(c->SortIndex()));
    ini.WriteString(s, QStringLiteral("GroupIndex"), QString::number(c->GroupIndex()));
    ini.WriteString(s, QStringLiteral("GroupSummaryKind"), QString::number(int(c->GroupSummaryKind())));
    ini.WriteString(s, QStringLiteral("GroupSummaryFormat"), c->GroupSummaryFormat());
  }
  writeSummaries(ini, layout, true, grid.FooterSummary());
  writeSummaries(ini, layout, false, grid.GroupSummary());
}

int readInt(const TMemIniFile &ini, const QString &section, const char *key, int def) {
  return ReadLayoutInt(ini, section, key, def);
}

std::vector<TnmqSummaryItem> readSummaries(const TnmqDBGrid &grid, const TMemIniFile &ini, const QString &layout,
                                           bool footer) {
  std::vector<TnmqSummaryItem> items;
  for (int n = 0; ini.SectionExists(summarySection(layout, footer, n)); ++n) {
    const QString s = summarySection(layout, footer, n);
    TnmqGridColumn *column = grid.FindColumnByFieldName(ini.ReadString(s, QStringLiteral("Column"), {}), false);
    const int kind = readInt(ini, s, "Kind", skNone);
    if (column && kind > skNone && kind <= skAverage)
      items.push_back({column, TnmqSummaryKind(kind), ini.ReadString(s, QStringLiteral("Format"), {})});
  }
  return items;
}

void applyColumn(TnmqGridColumn *c, const TMemIniFile &ini, const QString &s) {
  if (!ini.SectionExists(s)) return;
  c->SetVisible(ini.ReadString(s, QStringLiteral("Visible"), c->Visible() ? "1" : "0") == QLatin1String("1"));
  // A column that sizes itself keeps doing so unless the layout gives a width.
  if (ini.ValueExists(s, QStringLiteral("Width"))) c->SetWidth(readInt(ini, s, "Width", c->Width()));
  c->SetCaption(ini.ReadString(s, QStringLiteral("Caption"), c->Caption()));
  const int order = readInt(ini, s, "SortOrder", soNone);
  c->SetSortOrder(order == soAscending || order == soDescending ? TnmqSortOrder(order) : soNone);
  if (c->SortOrder() != soNone) c->SetSortIndex(readInt(ini, s, "SortIndex", 0));
  c->SetGroupIndex(readInt(ini, s, "GroupIndex", -1));
  const int kind = readInt(ini, s, "GroupSummaryKind", skNone);
  c->SetGroupSummary(kind >= skNone && kind <= skAverage ? TnmqSummaryKind(kind) : skNone,
                     ini.ReadString(s, QStringLiteral("GroupSummaryFormat"), {}));
}

}  // namespace

// Applies a current-format text; false (and nothing changed) for another.
bool TnmqDBGrid::ApplyLayout(const TMemIniFile &ini, const QString &layout) {
  if (ini.ReadString(layout, QStringLiteral("Format"), {}) != kFormat) {
    LogInternalWarning(QStringLiteral("TnmqDBGrid : Layout in fremdem Format wird nicht gesetzt ") + layout, this,
                       Datasource());
    return false;
  }
  BeginUpdate();
  std::vector<std::pair<int, TnmqGridColumn *>> order;
  for (int i = 0; i < ColumnCount(); ++i) {
    TnmqGridColumn *c = Columns(i);
    const QString s = columnName(layout, c, i);
    applyColumn(c, ini, s);
    order.emplace_back(readInt(ini, s, "Index", i), c);
  }
  std::stable_sort(order.begin(), order.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
  for (size_t i = 0; i < order.size(); ++i) Parts().columns[i] = order[i].second;
  Parts().footerSummary = readSummaries(*this, ini, layout, true);
  Parts().groupSummary = readSummaries(*this, ini, layout, false);
  settings_.view.Footer = !Parts().footerSummary.empty();
  Parts().groupFootersVisible = !Parts().groupSummary.empty();
  settings_.view.GroupFooters = Parts().groupFootersVisible ? QStringLiteral("gfVisibleWhenExpanded") : QStringLiteral("gfInvisible");
  if (options_.Contains(nmqGroupable)) settings_.view.GroupByBox = ini.ReadString(layout, QStringLiteral("GroupByBox"), "0") == QLatin1String("1");
  ColumnsChanged(true);
  EndUpdate();
  return true;
}

void TnmqDBGrid::RenameColumnsForLayout(const QString &layout) {
  if (IsGridOk() != 0) return;
  for (int i = 0; i < ColumnCount(); ++i) {
    TnmqGridColumn *c = Columns(i);
    if (c->FieldName().trimmed().isEmpty())
      LogInternalWarning(QStringLiteral("Spalte ohne Feldnamen, Spalte Nr: ") + QString::number(i), this, Datasource());
    c->setObjectName(columnName(layout, c, i));
  }
}

// The list text of the layout; the columns' sections are named by their
// fields, so the text does not depend on the columns' names.
void TnmqDBGrid::WriteLayoutList(TStringList &list, const QString &layout) const {
  TMemIniFile ini;
  writeLayout(*this, ini, layout);
  ini.WriteString(kOptions, kFit, options_.Contains(nmqFitColumnsInGridActive) ? "1" : "0");
  list.SetText(ini.Text());
}

void TnmqDBGrid::StoreLayoutToList(TStringList *list, const QString &layout) {
  if (IsGridOk() != 0 || !list) return;
  RenameColumnsForLayout(layout);
  WriteLayoutList(*list, layout);
}

void TnmqDBGrid::RestoreLayoutFromList(TStringList *list, const QString &layout) {
  if (IsGridOk() != 0 || !list) return;
  if (list->Count() == 0) {
    LogInternalWarning(QStringLiteral("leeres Layout wird nicht gesetzt ") + layout, this, Datasource());
    return;
  }
  if (list->Strings(0) == QStringLiteral("[\\") + layout + QLatin1Char(']')) {
    LoadOldLayout(list);
    return;
  }
  RenameColumnsForLayout(layout);
  TMemIniFile ini;
  ini.SetText(list->Text());
  if (!ApplyLayout(ini, layout)) return;
  const QString fit = ini.ReadString(kOptions, kFit, options_.Contains(nmqFitColumnsInGridActive) ? "1" : "0");
  TNmqGridOptions options = options_;
  fit == QLatin1String("1") ? options.Include(nmqFitColumnsInGridActive) : options.Exclude(nmqFitColumnsInGridActive);
  SetnmqGridOptions(options);
}

// Keeps every section of the file but the grid's own.
void TnmqDBGrid::StoreLayoutToIni() {
  // A filter grid's columns follow its master, never a stored layout.
  if (IsGridOk() != 0 || iniFileName_.trimmed().isEmpty() || IsFilterGrid()) return;
  const QString layout = objectName();
  try {
    TMemIniFile file(iniFileName_);
    EraseLayoutSections(file, layout, {QStringLiteral("_Col_"), QStringLiteral("_FooterSummary_"), QStringLiteral("_GroupSummary_")});
    writeLayout(*this, file, layout);
    file.UpdateFile();
  } catch (const Exception &e) {
    ReportException(e, this, QStringLiteral("TnmqDBGrid.StoreLayoutToIni"));
  }
}

void TnmqDBGrid::RestoreLayoutFromIni() {
  // A filter grid's columns follow its master, never a stored layout.
  if (IsGridOk() != 0 || iniFileName_.trimmed().isEmpty() || IsFilterGrid()) return;
  try {
    const TMemIniFile file(iniFileName_);
    if (file.SectionExists(objectName())) ApplyLayout(file, objectName());
  } catch (const Exception &e) {
    ReportException(e, this, QStringLiteral("TnmqDBGrid.RestoreLayoutFromIni"));
  }
}

QString TnmqDBGrid::LayoutText() const {
  if (IsGridOk() != 0) return {};
  TStringList list;
  WriteLayoutList(list, QStringLiteral("s17_Layout"));
  return list.Text();
}

void TnmqDBGrid::SetLayoutText(const QString &text) {
  TStringList list;
  list.SetText(text);
  RestoreLayoutFromList(&list, QStringLiteral("s17_Layout"));
}
