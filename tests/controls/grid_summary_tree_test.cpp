// The footer's summary tree against a pass over every row, for each kind
// and for row counts that are and are not powers of two, while rows take
// values, lose them and get them back.
#include "controls/grid_summary_tree.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

constexpr double kNone = std::numeric_limits<double>::quiet_NaN();

// What the footer showed before it kept a tree: one pass over the rows.
double pass(TnmqSummaryKind kind, const std::vector<double> &values) {
  double sum = 0, min = 0, max = 0;
  int count = 0;
  for (const double v : values) {
    if (std::isnan(v)) continue;
    min = count == 0 ? v : std::min(min, v);
    max = count == 0 ? v : std::max(max, v);
    sum += v;
    ++count;
  }
  switch (kind) {
    case skSum: return sum;
    case skMin: return min;
    case skMax: return max;
    case skCount: return count;
    case skAverage: return count ? sum / count : 0.0;
    default: return 0.0;
  }
}

TEST(GridSummaryTree, AgreesWithAPassOverEveryRowAsRowsChange) {
  for (const TnmqSummaryKind kind : {skSum, skMin, skMax, skCount, skAverage}) {
    for (const int rows : {0, 1, 2, 5, 8, 13}) {
      std::vector<double> values;
      for (int r = 0; r < rows; ++r) values.push_back(r % 3 == 1 ? kNone : (r * 7 % 5) - 1.5);
      TnmqGridSummaryTree tree;
      tree.Build(kind, values);
      EXPECT_DOUBLE_EQ(tree.Value(), pass(kind, values)) << kind << " over " << rows;
      // Each row in turn: a new extreme, no value, a value again.
      for (int r = 0; r < rows; ++r) {
        for (const double v : {-40.0, kNone, 60.0, 0.25}) {
          values[size_t(r)] = v;
          tree.Set(r, v);
          ASSERT_DOUBLE_EQ(tree.Value(), pass(kind, values)) << kind << " over " << rows << ", row " << r;
        }
      }
      tree.Set(rows, 1000.0);  // outside: ignored
      EXPECT_DOUBLE_EQ(tree.Value(), pass(kind, values));
    }
  }
}

}  // namespace
