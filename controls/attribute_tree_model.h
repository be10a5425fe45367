// The attribute tree's item model, its band caption row and its cell
// delegates (one per editor kind, chosen per cell by a dispatching one).
#pragma once

#include <QAbstractItemModel>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <QWidget>
#include <array>
#include <memory>

#include "controls/attribute_tree.h"

class QHeaderView;

// The tree list: closes its in-place editor on request, keeping what was
// typed.
class TnmqMerkmalTreeView : public QTreeView {
  Q_OBJECT

 public:
  using QTreeView::QTreeView;
  QWidget *openEditor() const;
  void closeCellEditor();
};

// Rows are the visible attributes (children under their parent); columns the
// fixed ones followed by the visible attribute columns.
class TnmqMerkmalModel : public QAbstractItemModel {
  Q_OBJECT

 public:
  explicit TnmqMerkmalModel(TnmqCustomMerkmalsBaum *tree);
  TnmqCustomMerkmalsBaum *tree() const { return tree_; }

  TnmqMerkmalItem *itemOf(const QModelIndex &index) const;
  QModelIndex indexOf(const TnmqMerkmalItem *item, int column) const;
  TnmqMerkmalEditor *editorOf(const QModelIndex &index) const;
  TnmqMerkmalColumn *attributeColumn(int column) const;
  // Rebuilds rows and columns from the attributes (the nodes).
  void rebuild();
  void refreshItem(const TnmqMerkmalItem *item);

  QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
  QModelIndex parent(const QModelIndex &child) const override;
  int rowCount(const QModelIndex &parent = {}) const override;
  int columnCount(const QModelIndex &parent = {}) const override;
  QVariant data(const QModelIndex &index, int role) const override;
  bool setData(const QModelIndex &index, const QVariant &value, int role) override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex &index) const override;

 private:
  std::vector<TnmqMerkmalItem *> visibleChildren(const TnmqMerkmalItems &items) const;
  const TnmqMerkmalItems &childrenOf(const TnmqMerkmalItem *item) const;

  TnmqCustomMerkmalsBaum *tree_;
  std::vector<TnmqMerkmalColumn *> columns_;  // attribute columns shown
};

// The band captions above the header: one caption over the fixed columns
// and one over each run of attribute columns of one band name.
class TnmqMerkmalBandHeader : public QWidget {
  Q_OBJECT

 public:
  TnmqMerkmalBandHeader(TnmqCustomMerkmalsBaum *tree, QHeaderView *header);
  struct Band {
    QString caption;
    int firstColumn;
    int lastColumn;
  };
  std::vector<Band> Bands() const;

 protected:
  void paintEvent(QPaintEvent *event) override;

 private:
  TnmqCustomMerkmalsBaum *tree_;
  QHeaderView *header_;
};

// The delegate of one editor kind.
class TnmqMerkmalKindDelegate : public QStyledItemDelegate {
 public:
  TnmqMerkmalKindDelegate(TnmqMerkmalEditorKind kind, QObject *parent)
      : QStyledItemDelegate(parent), kind_(kind) {}
  TnmqMerkmalEditorKind kind() const { return kind_; }
  // Shows a value written by the program in an open editor of this kind;
  // null or unassigned clears it. Kinds whose editor shows the display
  // value only leave it alone.
  virtual void showValue(QWidget *, const Variant &) const {}

 private:
  TnmqMerkmalEditorKind kind_;
};

// Creates the delegate of a kind (null for the label, which never edits).
std::unique_ptr<TnmqMerkmalKindDelegate> createMerkmalDelegate(TnmqMerkmalEditorKind kind,
                                                               TnmqMerkmalModel *model);

// Forwards each cell to the delegate of its editor's kind.
class TnmqMerkmalCellDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  TnmqMerkmalCellDelegate(TnmqMerkmalModel *model, QObject *parent);
  ~TnmqMerkmalCellDelegate() override;
  TnmqMerkmalKindDelegate *delegateFor(const QModelIndex &index) const;

  QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                        const QModelIndex &index) const override;
  void setEditorData(QWidget *editor, const QModelIndex &index) const override;
  void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
  void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                            const QModelIndex &index) const override;

 protected:
  // The open lookup edit's keys and its leaving go to the control first.
  bool eventFilter(QObject *object, QEvent *event) override;

 private:
  TnmqMerkmalModel *model_;
  std::array<std::unique_ptr<TnmqMerkmalKindDelegate>, mekKindCount> delegates_;
};
