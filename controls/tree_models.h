// The tree list's model: the dataset's view rows (read through the grid's
// data model) arranged as a forest by key and parent field, siblings in the
// order of the grid's sort proxy (several keys, German collation), the image
// of a node from its image field through the image list.
#pragma once

#include <QAbstractItemModel>
#include <vector>

#include "controls/grid_models.h"
#include "controls/tree_forest.h"

class TImageList;

class TnmqTreeModel : public QAbstractItemModel {
  Q_OBJECT

 public:
  explicit TnmqTreeModel(QObject *parent = nullptr);

  TnmqGridDataModel *Rows() const { return rows_; }
  TnmqGridSortProxy *Order() const { return order_; }
  const TnmqTreeForest &Forest() const { return forest_; }
  void SetTreeFields(const QString &keyField, const QString &parentField, const QString &imageField);
  // The pictures of the nodes by their image field; null shows none.
  void SetNodeImages(TImageList *images) { images_ = images; }
  void SetSortKeys(std::vector<TnmqGridSortKey> keys);
  // Re-reads the rows and rebuilds the forest (a model reset).
  void Rebuild();
  // The row's cells changed; a changed key or parent rebuilds.
  void RowChanged(int row);

  int NodeOf(const QModelIndex &index) const;
  QModelIndex IndexOf(int node, int column = 0) const;
  // The node of a dataset view row, -1 without one.
  int NodeOfRow(int row) const;

  QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
  QModelIndex parent(const QModelIndex &child) const override;
  int rowCount(const QModelIndex &parent = {}) const override;
  int columnCount(const QModelIndex &parent = {}) const override;
  bool hasChildren(const QModelIndex &parent = {}) const override;
  QVariant data(const QModelIndex &index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex &index) const override;
  bool setData(const QModelIndex &index, const QVariant &value, int role) override;
  // Drags carry the nodes' keys with a token of this model, so that only
  // drags of this tree are taken.
  QStringList mimeTypes() const override;
  QMimeData *mimeData(const QModelIndexList &indexes) const override;
  Qt::DropActions supportedDropActions() const override { return Qt::MoveAction; }
  // The keys of a drag that began in this model, empty for any other.
  QStringList DraggedKeys(const QMimeData *mime) const;
  // The remembered clipboard node (italic, bold italic when cut) and the
  // drop target (highlight background), by key; empty for none.
  void SetMarks(const QString &clipKey, bool cut, const QString &dropKey);

 private:
  QString RowText(int row, const QString &field) const;
  void BuildForest();

  TnmqGridDataModel *rows_;
  TnmqGridSortProxy *order_;
  TnmqTreeForest forest_;
  std::vector<int> nodeOfRow_;
  QString keyField_ = QStringLiteral("SID"), parentField_ = QStringLiteral("TV_OWN"),
          imageField_ = QStringLiteral("TV_IMG");
  TImageList *images_;
  QString clipKey_, dropKey_;
  bool clipCut_ = false;
};
