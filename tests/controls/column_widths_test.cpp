// Column widths of the grid and the tree list: a column sized to its
// caption and cells within a limit, and columns fitted into the view's
// width in proportion to their widths, none narrower than its caption.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QStyle>
#include <QStandardItemModel>
#include <QTreeView>

#include "controls/column_widths.h"

namespace {

class ColumnWidths : public ::testing::Test {
 protected:
  void SetUp() override {
    model.setHorizontalHeaderLabels({QStringLiteral("Datum"), QStringLiteral("Typ"), QStringLiteral("Bezeichnung")});
    model.appendRow({new QStandardItem(QStringLiteral("14.12.2026 20:37:41")), new QStandardItem(QStringLiteral("APP")),
                     new QStandardItem(QString(200, u'x'))});
    view.setModel(&model);
    view.resize(600, 200);
  }
  QStandardItemModel model;
  QTreeView view;
};

TEST_F(ColumnWidths, AColumnTakesItsCaptionAndCellsWithinTheLimit) {
  const int date = view.fontMetrics().horizontalAdvance(QStringLiteral("14.12.2026 20:37:41"));
  EXPECT_GT(captionAndContentWidth(&view, 0), date);
  EXPECT_GE(captionAndContentWidth(&view, 1), view.header()->sectionSizeHint(1)) << "the caption is wider";
  EXPECT_EQ(captionAndContentWidth(&view, 2), kMaxContentColumnWidth);
}

// A child wider than its parents counts with its depth and picture, also
// below a closed node: the view has laid out no row of it.
TEST_F(ColumnWidths, TheTreeColumnTakesItsDeepestCellsWhole) {
  QStandardItemModel tree;
  tree.setHorizontalHeaderLabels({QStringLiteral("Ort")});
  auto *parent = new QStandardItem(QStringLiteral("Köln"));
  auto *child = new QStandardItem(QStringLiteral("Köln-Nord-Ost"));
  child->setIcon(view.style()->standardIcon(QStyle::SP_DirIcon));
  parent->appendRow(child);
  tree.appendRow(parent);
  view.setModel(&tree);
  view.collapseAll();
  const int text = view.fontMetrics().horizontalAdvance(QStringLiteral("Köln-Nord-Ost"));
  const int icon = view.style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, &view);
  EXPECT_GE(captionAndContentWidth(&view, 0), text + 2 * view.indentation() + icon);
}

// A grid's group caption stands over all columns: it widens none.
TEST_F(ColumnWidths, ARowSpannedOverTheColumnsWidensNone) {
  const int before = captionAndContentWidth(&view, 0);
  model.insertRow(0, new QStandardItem(QStringLiteral("Ort : Köln-Nord-Ost (12 Einträge)")));
  view.setFirstColumnSpanned(0, QModelIndex(), true);
  EXPECT_EQ(captionAndContentWidth(&view, 0), before);
}

TEST_F(ColumnWidths, FittedColumnsShareTheWidthByTheirWidthsAfterTheirCaptions) {
  QHeaderView *header = view.header();
  fitColumnsToWidth(header, {124, 105, 314}, {}, 960);
  EXPECT_EQ(header->sectionSize(0) + header->sectionSize(1) + header->sectionSize(2), 960);
  EXPECT_LT(header->sectionSize(1), header->sectionSize(0));
  EXPECT_LT(header->sectionSize(0), header->sectionSize(2));
  EXPECT_LT(header->sectionSize(1), 300) << "a short column stays short";
  fitColumnsToWidth(header, {124, 105, 314}, {}, 60);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(header->sectionSize(i), header->sectionSizeHint(i)) << "captions whole; the view scrolls";
  fitColumnsToWidth(header, {124, 105, 314}, {250, 0, 0}, 500);
  EXPECT_GE(header->sectionSize(0), 250) << "a column showing its cells whole";
}

}  // namespace
