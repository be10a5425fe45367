// TnmqGridColumn: one column of the framework grid, bound to a dataset
// field by name. The grid owns its columns; a column holds only what the
// user arranges (position, width, visibility, caption, sorting, grouping,
// group summary), never row data. Its objectName is its component name,
// which layouts set to the layout name, "_Col_" and the field name.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

#include "controls/edit_repository.h"
#include "controls/grid_types.h"

class QAbstractItemDelegate;
class TField;
class TnmqDBGrid;
class Variant;

class TnmqGridColumn : public QObject {
  Q_OBJECT

 public:
  TnmqGridColumn(TnmqDBGrid *grid, const QString &fieldName);

  TnmqDBGrid *Grid() const { return grid_; }
  QString FieldName() const { return fieldName_; }
  void SetFieldName(const QString &name);
  QString Caption() const { return caption_; }
  void SetCaption(const QString &caption);
  bool Visible() const { return visible_; }
  void SetVisible(bool visible);
  int Width() const { return width_; }
  // Sets the width; the column no longer sizes itself.
  void SetWidth(int width);
  // A column added without a width sizes itself to its caption and cells
  // (column_widths.h) until a width is set or the user drags it.
  bool AutoWidth() const { return autoWidth_; }
  // The position among the grid's columns (0-based); setting moves it.
  int Index() const;
  void SetIndex(int index);

  TnmqSortOrder SortOrder() const { return sortOrder_; }
  // The rank among the sorted columns; -1 when not sorted.
  int SortIndex() const { return sortOrder_ == soNone ? -1 : sortIndex_; }
  // Sets the order; a newly sorted column becomes the last sort key.
  void SetSortOrder(TnmqSortOrder order);
  void SetSortIndex(int index);
  // The grouping level (0 the outermost); -1 when not grouped.
  int GroupIndex() const { return groupIndex_; }
  void SetGroupIndex(int index);

  // The cell editor: an item of the edit repository, shared with other
  // columns and not owned (a freed item leaves plain text); none edits
  // plain text.
  TnmqEditRepositoryItem *RepositoryItem() const { return item_; }
  void SetRepositoryItem(TnmqEditRepositoryItem *item);
  TnmqCellEditKind EditKind() const { return item_ ? item_->Kind() : cekText; }
  // A delegate the form draws and edits the column's cells with, in place
  // of the editor kind's (not owned; none: the kind's own).
  QAbstractItemDelegate *CellDelegate() const;
  void SetCellDelegate(QAbstractItemDelegate *delegate);
  // Off makes the column read-only: its cells open no editor.
  bool Editing() const { return editing_; }
  void SetEditing(bool on);
  // The caption's horizontal alignment in the header; 0 leaves the
  // header's own.
  Qt::Alignment HeaderAlignment() const { return headerAlignment_; }
  void SetHeaderAlignment(Qt::Alignment alignment);
  // Runs for the shown text of every data cell of the column (not for
  // group or footer rows), after the item's display text.
  using TGetDisplayTextEvent = std::function<void(TnmqGridColumn *sender, TField *field, QString &text)>;
  TGetDisplayTextEvent OnGetDisplayText;
  // The text a data cell shows for the field's value and text.
  QString DisplayText(TField *field, const Variant &value, const QString &text);

  // The summary shown in the group rows of a grouping by this column.
  TnmqSummaryKind GroupSummaryKind() const { return groupSummaryKind_; }
  QString GroupSummaryFormat() const { return groupSummaryFormat_; }
  void SetGroupSummary(TnmqSummaryKind kind, const QString &format);

 private:
  friend class TnmqDBGrid;
  friend class TnmqGridParts;
  void Changed(bool rowsChange);

  TnmqDBGrid *grid_;
  QString fieldName_;
  QString caption_;
  bool visible_ = true;
  int width_ = 64;
  bool autoWidth_ = false;
  TnmqSortOrder sortOrder_ = soNone;
  int sortIndex_ = -1;
  int groupIndex_ = -1;
  TnmqSummaryKind groupSummaryKind_ = skNone;
  QString groupSummaryFormat_;
  QPointer<TnmqEditRepositoryItem> item_;
  QPointer<QAbstractItemDelegate> delegate_;
  bool editing_ = true;
  Qt::Alignment headerAlignment_;
};

// A footer or group summary item: the column it sums, the kind, the display
// format ("0.00", "0", "0 Einträge").
struct TnmqSummaryItem {
  TnmqGridColumn *Column = nullptr;
  TnmqSummaryKind Kind = skNone;
  QString Format;
};
