// The sizing of the grid's and the tree list's columns.
#include "controls/column_widths.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QStyle>
#include <QTreeView>
#include <algorithm>

namespace {

// The room of one cell's text: the text, and in the tree's own column its
// indentation and picture.
int cellWidth(const QTreeView *view, const QModelIndex &index, int indent) {
  int width = view->fontMetrics().horizontalAdvance(index.data().toString());
  if (width == 0) return 0;
  if (index.column() == view->treePosition()) {
    width += indent;
    if (!index.data(Qt::DecorationRole).isNull()) {
      // A view without an icon size of its own draws the style's small icon.
      const QSize icon = view->iconSize();
      width += (icon.isValid() ? icon.width() : view->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, view)) + 4;
    }
  }
  return width;
}

// The rows a column's width is taken from: a screenful and some more. A
// grid sizes its columns again at each reset, so the sample stays small.
constexpr int kSampledRows = 100;

// The widest cell of the column's first rows (children below their
// parents at their depth, closed nodes too), with the cell's margins.
int textWidthOfRows(const QTreeView *view, int column) {
  const QAbstractItemModel *model = view->model();
  if (!model) return 0;
  int widest = 0, seen = 0;
  struct Level {
    QModelIndex parent;
    int indent;
  };
  std::vector<Level> open{{QModelIndex(), view->rootIsDecorated() ? view->indentation() : 0}};
  while (!open.empty() && seen < kSampledRows) {
    const Level level = open.back();
    open.pop_back();
    for (int row = 0; row < model->rowCount(level.parent) && seen < kSampledRows; ++row, ++seen) {
      // A row spanned over all columns (a grid's group caption) needs no
      // column's room.
      if (!view->isFirstColumnSpanned(row, level.parent))
        widest = std::max(widest, cellWidth(view, model->index(row, column, level.parent), level.indent));
      const QModelIndex first = model->index(row, 0, level.parent);
      if (model->hasChildren(first)) open.push_back({first, level.indent + view->indentation()});
    }
  }
  return widest == 0 ? 0 : widest + 2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1) + 2;
}

}  // namespace

int captionAndContentWidth(QTreeView *view, int column) {
  const int cells = textWidthOfRows(view, column);
  return std::max(view->header()->sectionSizeHint(column), std::min(cells, kMaxContentColumnWidth));
}

void fitColumnsToWidth(QHeaderView *header, const std::vector<int> &widths, const std::vector<int> &least,
                       int room) {
  const auto entry = [](const std::vector<int> &list, int i) { return size_t(i) < list.size() ? list[size_t(i)] : 0; };
  std::vector<int> shown, weight, minimum;
  int total = 0, minimums = 0;
  for (int i = 0; i < header->count(); ++i) {
    if (header->isSectionHidden(i)) continue;
    const int caption = header->sectionSizeHint(i);
    const int width = entry(widths, i) > 0 ? entry(widths, i) : caption;
    shown.push_back(i);
    weight.push_back(width);
    minimum.push_back(std::max(caption, entry(least, i)));
    total += width;
    minimums += minimum.back();
  }
  if (shown.empty() || total <= 0) return;
  // The least widths come first and the rest goes by weight.
  const int rest = std::max(0, room - minimums);
  int given = 0;
  for (size_t k = 0; k < shown.size(); ++k) {
    int size = minimum[k] + int(qint64(rest) * weight[k] / total);
    if (k + 1 == shown.size() && rest > 0) size = room - given;  // what rounding left
    header->resizeSection(shown[k], size);
    given += size;
  }
}
