// The sizing of the grid's and the tree list's columns.
#include "controls/column_widths.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QStyle>
#include <QTreeView>
#include <algorithm>

namespace {

// The widest text of the column's first rows (the top level), with the
// cell's margins; the view's own hint covers only the rows it has laid out.
int textWidthOfRows(const QTreeView *view, int column) {
  const QAbstractItemModel *model = view->model();
  if (!model) return 0;
  const int rows = std::min(model->rowCount(), 1000);
  int widest = 0;
  for (int row = 0; row < rows; ++row)
    widest = std::max(widest, view->fontMetrics().horizontalAdvance(model->index(row, column).data().toString()));
  return widest == 0 ? 0 : widest + 2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1) + 2;
}

}  // namespace

int captionAndContentWidth(QTreeView *view, int column) {
  // QTreeView answers the cells' hint only through its public base.
  const int cells = std::max(static_cast<const QAbstractItemView *>(view)->sizeHintForColumn(column),
                             textWidthOfRows(view, column));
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
