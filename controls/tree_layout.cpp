// Tree list layouts as ini text, in the grid's format:
//   [<L>]               Format=TnmqDBTreeList.1
//   [<L>_Col_<field>]   Index, Visible, Width, Caption, SortOrder (0 none,
//                       1 ascending, 2 descending), SortIndex
#include <QHeaderView>
#include <QTreeView>
#include <algorithm>

#include "controls/db_tree_list.h"
#include "controls/tree_view.h"
#include "controls/layout_ini.h"
#include "data/datasource.h"
#include "foundation/internal_warning.h"
#include "foundation/message_output.h"
#include "platform/ini_file.h"
#include "platform/string_list.h"

namespace {

// Written to the layout's main section. ApplyLayout refuses any layout whose Format differs.
const QString kFormat = QStringLiteral("TnmqDBTreeList.1");
const QString kColumns = QStringLiteral("_Col_");
// The section name used by LayoutText and SetLayoutText when the layout travels as plain text.
const QString kStandardLayout = QStringLiteral("s17_Layout");

struct StoredColumn {
  int index;
  QString field, caption;
  bool visible;
  int width, sortOrder, sortIndex;
};

// Missing keys fall back to the column's position as Index, the field as Caption, visible, width
// -1 (keep the current width) and no sort. Only the exact text "1" counts as visible.
StoredColumn readColumn(const TMemIniFile &ini, const QString &section, const QString &field, int index) {
  return {ReadLayoutInt(ini, section, "Index", index), field, ini.ReadString(section, QStringLiteral("Caption"), field),
          ini.ReadString(section, QStringLiteral("Visible"), QStringLiteral("1")) == QLatin1String("1"),
          ReadLayoutInt(ini, section, "Width", -1), ReadLayoutInt(ini, section, "SortOrder", 0),
          ReadLayoutInt(ini, section, "SortIndex", 0)};
}

// The fields of the stored columns, in the file's order.
QStringList storedFields(const TMemIniFile &ini, const QString &layout) {
  // A section counts as a column when it starts with the layout name plus "_Col_", ignoring case.
  // The field is the rest of the name, so layout "Tree1" with section "Tree1_Col_Name" gives
  // "Name". Names starting with "TEMP_" are skipped.
  TStringList sections;
  ini.ReadSections(sections);
  QStringList fields;
  for (int i = 0; i < sections.Count(); ++i) {
    const QString &s = sections[i];
    if (s.startsWith(layout + kColumns, Qt::CaseInsensitive) && !s.mid(layout.size() + kColumns.size()).startsWith(QStringLiteral("TEMP_")))
      fields << s.mid(layout.size() + kColumns.size());
  }
  return fields;
}

}  // namespace

void TnmqDBTreeList::WriteLayout(TMemIniFile &ini, const QString &layout) const {
  ini.WriteString(layout, QStringLiteral("Format"), kFormat);
  const QHeaderView *header = view_->header();
  for (int i = 0; i < fields_.size(); ++i) {
    const QString s = LayoutColumnSection(layout, fields_[i], i);
    int order = 0, sortIndex = 0;
    // If the column is in sortKeys_, SortOrder becomes 1 for ascending or 2 for descending and
    // SortIndex its place in the key list. An unsorted column writes 0 for both.
    for (size_t k = 0; k < sortKeys_.size(); ++k)
      if (sortKeys_[k].column == i) order = sortKeys_[k].descending ? 2 : 1, sortIndex = int(k);
    ini.WriteString(s, QStringLiteral("Index"), QString::number(i));
    // Visibility and width are read from the header by the logical section i, the same index as
    // fields_ and captions_.
    ini.WriteString(s, QStringLiteral("Visible"), header->isSectionHidden(i) ? "0" : "1");
    ini.WriteString(s, QStringLiteral("Width"), QString::number(header->sectionSize(i)));
    ini.WriteString(s, QStringLiteral("Caption"), captions_[i]);
    ini.WriteString(s, QStringLiteral("SortOrder"), QString::number(order));
    ini.WriteString(s, QStringLiteral("SortIndex"), QString::number(sortIndex));
  }
}

// Applies a layout text of this format; addAndRemove lets the stored
// columns replace the tree's, otherwise only the tree's columns are set.
bool TnmqDBTreeList::ApplyLayout(const TMemIniFile &ini, const QString &layout, bool addAndRemove) {
  // A layout in another format logs a warning and returns false with nothing changed.
  if (ini.ReadString(layout, QStringLiteral("Format"), {}) != kFormat) {
    LogInternalWarning(QStringLiteral("TnmqDBTreeList : Layout in fremdem Format wird nicht gesetzt ") + layout, this, datasource_);
    return false;
  }
  QStringList fields = fields_;
  if (addAndRemove) {
    fields = storedFields(ini, layout);
    for (const QString &f : fields_)
      if (!fields.contains(f, Qt::CaseInsensitive) && f.trimmed().isEmpty()) fields << f;
  }
  std::vector<StoredColumn> columns;
  for (int i = 0; i < fields.size(); ++i) {
    // indexOf is case-sensitive, so a stored field whose case differs takes its own name as the
    // caption.
    const int old = fields_.indexOf(fields[i]);
    const QString caption = old >= 0 ? captions_[old] : fields[i];
    const QString s = LayoutColumnSection(layout, fields[i], i);
    // A field without a section keeps its position, stays visible, keeps its width and has no
    // sort.
    columns.push_back(ini.SectionExists(s) ? readColumn(ini, s, fields[i], i) : StoredColumn{i, fields[i], caption, true, -1, 0, 0});
  }
  // Columns are ordered by their stored Index, and the stable sort keeps list order for equal
  // indexes.
  std::stable_sort(columns.begin(), columns.end(), [](const auto &a, const auto &b) { return a.index < b.index; });
  fields_.clear();
  captions_.clear();
  std::vector<std::pair<int, TnmqGridSortKey>> keys;
  for (int i = 0; i < int(columns.size()); ++i) {
    fields_ << columns[i].field;
    captions_ << columns[i].caption;
    // Only SortOrder 1 or 2 makes a sort key, and the key refers to the column's position after
    // the reorder.
    if (columns[i].sortOrder == 1 || columns[i].sortOrder == 2)
      keys.push_back({columns[i].sortIndex, {i, columns[i].sortOrder == 2}});
  }
  // Keys are ordered by SortIndex. A descending Name with SortIndex 1 and an ascending Date with
  // SortIndex 0 give Date first, then Name.
  std::stable_sort(keys.begin(), keys.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
  std::vector<TnmqGridSortKey> sortKeys;
  for (const auto &k : keys) sortKeys.push_back(k.second);
  SetSortKeys(std::move(sortKeys));
  QHeaderView *header = view_->header();
  for (int i = 0; i < int(columns.size()); ++i) {
    header->setSectionHidden(i, !columns[i].visible);
    // Widths of 0 or less, including the -1 default, leave the section's width unchanged.
    if (columns[i].width > 0) header->resizeSection(i, columns[i].width);
  }
  return true;
}

void TnmqDBTreeList::StoreLayoutToList(TStringList *list, const QString &layout) {
  if (!list) return;
  TMemIniFile ini;
  WriteLayout(ini, layout);
  list->SetText(ini.Text());
}

void TnmqDBTreeList::RestoreLayoutFromList(TStringList *list, const QString &layout) {
  if (!list) return;
  if (list->Count() == 0) {
    LogInternalWarning(QStringLiteral("leeres Layout wird nicht gesetzt ") + layout, this, datasource_);
    return;
  }
  // The grid's older format is not the tree's.
  if (list->Strings(0) == QStringLiteral("[\\") + layout + QLatin1Char(']')) return;
  TMemIniFile ini;
  ini.SetText(list->Text());
  // addAndRemove is false here, so text layouts set only columns the tree already has.
  ApplyLayout(ini, layout, false);
}

void TnmqDBTreeList::StoreLayoutToIni() {
  // Without an ini file name, nothing is written or read.
  if (iniFileName_.trimmed().isEmpty()) return;
  try {
    TMemIniFile file(iniFileName_);
    // Old column sections are erased first. Otherwise a column no longer in the tree would stay in
    // the file and storedFields would bring it back on restore.
    EraseLayoutSections(file, objectName(), {kColumns});
    WriteLayout(file, objectName());
    // Exceptions from reading or writing the file are reported and not passed on to the caller.
    file.UpdateFile();
  } catch (const Exception &e) {
    ReportException(e, this, QStringLiteral("TnmqDBTreeList.StoreLayoutToIni"));
  }
}

void TnmqDBTreeList::RestoreLayoutFromIni() {
  if (iniFileName_.trimmed().isEmpty()) return;
  try {
    const TMemIniFile file(iniFileName_);
    // The layout is applied only when its main section exists. With addAndRemove true, the file
    // decides which columns the tree shows.
    if (file.SectionExists(objectName())) ApplyLayout(file, objectName(), true);
  } catch (const Exception &e) {
    ReportException(e, this, QStringLiteral("TnmqDBTreeList.RestoreLayoutFromIni"));
  }
}

QString TnmqDBTreeList::LayoutText() const {
  TStringList list;
  // StoreLayoutToList is not const, but it only writes into the local list.
  const_cast<TnmqDBTreeList *>(this)->StoreLayoutToList(&list, kStandardLayout);
  return list.Text();
}

void TnmqDBTreeList::SetLayoutText(const QString &text) {
  TStringList list;
  list.SetText(text);
  RestoreLayoutFromList(&list, kStandardLayout);
}
