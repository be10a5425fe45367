// The tree list's model: the dataset's rows as a forest by key and parent,
// siblings in the sort proxy's order, each node's image from its image field.
#include "controls/tree_models.h"

#include <QApplication>
#include <QFont>
#include <QIcon>
#include <QPalette>
#include <QMimeData>
#include <QPixmap>
#include <algorithm>

#include "platform/dataset/dataset.h"
#include "platform/dataset/field.h"
#include "platform/image_list.h"

// rows_ and order_ are children of this model, and order_ sorts rows_. The tree's structure comes
// from rows_, while order_ only decides sibling order.
TnmqTreeModel::TnmqTreeModel(QObject *parent)
    : QAbstractItemModel(parent),
      rows_(new TnmqGridDataModel(this)),
      order_(new TnmqGridSortProxy(rows_, this)),
      images_(sharedTreeNodeImages()) {}

// Only stores the field names. They take effect at the next Rebuild.
void TnmqTreeModel::SetTreeFields(const QString &keyField, const QString &parentField, const QString &imageField) {
  keyField_ = keyField;
  parentField_ = parentField;
  imageField_ = imageField;
}

// The new keys reorder siblings only when BuildForest runs again.
void TnmqTreeModel::SetSortKeys(std::vector<TnmqGridSortKey> keys) { order_->SetSortKeys(std::move(keys)); }

QString TnmqTreeModel::RowText(int row, const QString &field) const {
  TDataSet *ds = rows_->DataSet();
  const TField *f = ds ? ds->FindField(field) : nullptr;
  return f ? ds->ViewRowValue(row, f).ToString() : QString();
}

void TnmqTreeModel::BuildForest() {
  const int count = rows_->rowCount();
  // std::max guards the vector sizes against a negative rowCount.
  std::vector<TnmqTreeForest::Row> rows(size_t(std::max(count, 0)));
  TDataSet *ds = rows_->DataSet();
  const TField *key = ds ? ds->FindField(keyField_) : nullptr;
  const TField *parent = ds ? ds->FindField(parentField_) : nullptr;
  for (int r = 0; r < count; ++r)
    rows[size_t(r)] = {key ? ds->ViewRowValue(r, key).ToString() : QString(),
                       parent ? ds->ViewRowValue(r, parent).ToString() : QString()};
  forest_.Build(rows);
  // Siblings follow the sort proxy's order of all rows.
  order_->Rebuild();
  std::vector<int> rank(size_t(std::max(count, 0)));
  // rank[r] is the proxy's position for source row r, so sorting siblings by rank follows the
  // proxy's order.
  for (int r = 0; r < count; ++r) rank[size_t(r)] = order_->ProxyRow(r);
  const auto byRank = [&](int a, int b) { return rank[size_t(forest_.Node(a).row)] < rank[size_t(forest_.Node(b).row)]; };
  // Going from parent -1 to Count()-1 sorts the roots and every node's children. The stable sort
  // keeps row order among equal ranks.
  for (int parent = -1; parent < forest_.Count(); ++parent) {
    std::vector<int> children = forest_.Children(parent);
    std::stable_sort(children.begin(), children.end(), byRank);
    forest_.SetChildren(parent, std::move(children));
  }
  nodeOfRow_.assign(size_t(std::max(count, 0)), -1);
  for (int n = 0; n < forest_.Count(); ++n) nodeOfRow_[size_t(forest_.Node(n).row)] = n;
}

void TnmqTreeModel::Rebuild() {
  beginResetModel();
  rows_->Reload();
  BuildForest();
  endResetModel();
}

void TnmqTreeModel::RowChanged(int row) {
  const int node = NodeOfRow(row);
  // If the row's key or parent text changed, the structure may have changed, so the whole model is
  // reset. Otherwise only that node's cells are refreshed.
  if (node < 0 || forest_.Node(node).key != RowText(row, keyField_) ||
      forest_.Node(node).parentKey != RowText(row, parentField_)) {
    Rebuild();
    return;
  }
  rows_->RowChanged(row);
  emit dataChanged(IndexOf(node, 0), IndexOf(node, columnCount() - 1));
}

int TnmqTreeModel::NodeOf(const QModelIndex &index) const {
  // internalId holds the forest node index set by createIndex.
  return index.isValid() ? int(index.internalId()) : -1;
}

QModelIndex TnmqTreeModel::IndexOf(int node, int column) const {
  if (node < 0 || node >= forest_.Count()) return {};
  // The model row is the sibling index. SetChildren numbered the siblings in their sorted order,
  // so this matches index().
  return createIndex(forest_.SiblingIndex(node), column, quintptr(node));
}

int TnmqTreeModel::NodeOfRow(int row) const {
  return row >= 0 && row < int(nodeOfRow_.size()) ? nodeOfRow_[size_t(row)] : -1;
}

QModelIndex TnmqTreeModel::index(int row, int column, const QModelIndex &parent) const {
  if (!hasIndex(row, column, parent)) return {};
  // hasIndex checks row against rowCount(parent), so the subscript is in range.
  return createIndex(row, column, quintptr(forest_.Children(NodeOf(parent))[size_t(row)]));
}

QModelIndex TnmqTreeModel::parent(const QModelIndex &child) const {
  const int node = NodeOf(child);
  // A top-level node has parent -1, and IndexOf returns an invalid index for it.
  return node < 0 ? QModelIndex() : IndexOf(forest_.Node(node).parent);
}

int TnmqTreeModel::rowCount(const QModelIndex &parent) const {
  // Only column 0 has children, as Qt's tree views expect.
  if (parent.isValid() && parent.column() != 0) return 0;
  return int(forest_.Children(NodeOf(parent)).size());
}

int TnmqTreeModel::columnCount(const QModelIndex &) const { return rows_->columnCount(); }

bool TnmqTreeModel::hasChildren(const QModelIndex &parent) const { return rowCount(parent) > 0; }

QVariant TnmqTreeModel::data(const QModelIndex &index, int role) const {
  const int node = NodeOf(index);
  if (node < 0) return {};
  const int row = forest_.Node(node).row;
  if (role == Qt::FontRole) {
    QFont font;
    // The node whose key was cut or copied is drawn in italics, and in bold as well when it was
    // cut.
    if (!clipKey_.isEmpty() && forest_.Node(node).key == clipKey_) {
      font.setItalic(true);
      font.setBold(clipCut_);
    }
    return font;
  }
  if (role == Qt::BackgroundRole)
    return !dropKey_.isEmpty() && forest_.Node(node).key == dropKey_ ? QVariant(QApplication::palette().highlight())
                                                                     : QVariant();
  if (role == Qt::DecorationRole) {
    QPixmap image;
    // Icons appear only in column 0 and only with an image list. An image field that is not a
    // number gives no icon.
    if (index.column() != 0 || !images_) return {};
    bool ok = false;
    const int at = RowText(row, imageField_).toInt(&ok);
    return ok && images_->GetBitmap(at, image) ? QVariant(QIcon(image)) : QVariant();
  }
  // All other roles come from the grid model at the node's dataset row.
  return rows_->data(rows_->index(row, index.column()), role);
}

QVariant TnmqTreeModel::headerData(int section, Qt::Orientation orientation, int role) const {
  return rows_->headerData(section, orientation, role);
}

Qt::ItemFlags TnmqTreeModel::flags(const QModelIndex &index) const {
  const int node = NodeOf(index);
  if (node < 0) return Qt::NoItemFlags;
  const Qt::ItemFlags flags = rows_->flags(rows_->index(forest_.Node(node).row, index.column()));
  // Every node can be dragged and dropped on. Leaves get ItemNeverHasChildren so that the view
  // draws no expander for them.
  const Qt::ItemFlags dnd = flags | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
  return forest_.Node(node).children.empty() ? dnd | Qt::ItemNeverHasChildren : dnd & ~Qt::ItemNeverHasChildren;
}

bool TnmqTreeModel::setData(const QModelIndex &index, const QVariant &value, int role) {
  const int node = NodeOf(index);
  return node >= 0 && rows_->setData(rows_->index(forest_.Node(node).row, index.column()), value, role);
}

namespace {

const QString kNodesMimeType = QStringLiteral("application/x-nmq-tree-nodes");

}  // namespace

// The token: this model in this process.
static QByteArray dragToken(const TnmqTreeModel *model) {
  // The token joins the process id and this model's address, so DraggedKeys rejects drops from
  // another model or process.
  return QByteArray::number(QCoreApplication::applicationPid()) + ':' + QByteArray::number(quintptr(model));
}

QStringList TnmqTreeModel::mimeTypes() const { return {kNodesMimeType}; }

QMimeData *TnmqTreeModel::mimeData(const QModelIndexList &indexes) const {
  QStringList keys;
  for (const QModelIndex &index : indexes) {
    const int node = NodeOf(index);
    // A selected row yields one index per column, so keys are kept once each.
    if (node >= 0 && !keys.contains(forest_.Node(node).key)) keys << forest_.Node(node).key;
  }
  // Returning nullptr tells Qt there is nothing to drag.
  if (keys.isEmpty()) return nullptr;
  auto *mime = new QMimeData;
  // The payload is the token on its first line, then one key per line. Dragging nodes A and B
  // gives the token, then "A", then "B".
  mime->setData(kNodesMimeType, dragToken(this) + '\n' + keys.join(QLatin1Char('\n')).toUtf8());
  return mime;
}

QStringList TnmqTreeModel::DraggedKeys(const QMimeData *mime) const {
  if (!mime || !mime->hasFormat(kNodesMimeType)) return {};
  const QByteArray data = mime->data(kNodesMimeType);
  const qsizetype cut = data.indexOf('\n');
  // Data without a newline, or with another model's token, gives an empty list.
  if (cut < 0 || data.left(cut) != dragToken(this)) return {};
  return QString::fromUtf8(data.mid(cut + 1)).split(QLatin1Char('\n'));
}

void TnmqTreeModel::SetMarks(const QString &clipKey, bool cut, const QString &dropKey) {
  // Calling with unchanged marks emits nothing.
  if (clipKey == clipKey_ && cut == clipCut_ && dropKey == dropKey_) return;
  // Both the old and the new keys are repainted, so a mark that is cleared or moved disappears
  // from its former node.
  const QStringList changed{clipKey_, dropKey_, clipKey, dropKey};
  clipKey_ = clipKey;
  clipCut_ = cut;
  dropKey_ = dropKey;
  // Without columns there is no valid index range to report.
  if (columnCount() == 0) return;
  for (const QString &key : changed) {
    // Empty keys are skipped. FindKey finds the first node with the key, the same node the font
    // and background checks compare against.
    const int node = key.isEmpty() ? -1 : forest_.FindKey(key);
    if (node >= 0) emit dataChanged(IndexOf(node, 0), IndexOf(node, columnCount() - 1), {Qt::FontRole, Qt::BackgroundRole});
  }
}
