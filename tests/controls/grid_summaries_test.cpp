// The footer's summary tree against a pass over every row, for each kind
// and for row counts that are and are not powers of two, while rows take
// values, lose them and get them back.
#include "controls/grid_summaries.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

constexpr double kNone = std::numeric_limits<double>::quiet_NaN();

// The summary of a pass over the values, as a group's rows take it.
double pass(TnmqSummaryKind kind, const std::vector<double> &values) {
  TnmqGridSummaryPass summary(kind);
  for (const double v : values) summary.Add(v);
  return summary.Value();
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
