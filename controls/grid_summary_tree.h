// TnmqGridSummaryTree: one summary (sum, minimum, maximum, count or
// average) over the values of a column's rows, kept as a tree of partial
// results so that a changed row costs a walk up the tree (log of the rows)
// in place of a pass over every row. The grid's footer keeps one per
// footer summary.
#pragma once

#include <vector>

#include "controls/grid_types.h"

class TnmqGridSummaryTree {
 public:
  // Builds the tree over one value per row; NaN marks a row that counts
  // for nothing (an empty value, or a row the grid does not show).
  // Replaces what was there.
  void Build(TnmqSummaryKind kind, const std::vector<double> &values);
  // The row's value changed (NaN as above). Rows outside are ignored.
  void Set(int row, double value);
  // The summary as gridSummaryValue gives it: 0 for a minimum, maximum or
  // average over no values.
  double Value() const;
  TnmqSummaryKind Kind() const { return kind_; }
  int Rows() const { return rows_; }

 private:
  bool KeepsValues() const { return kind_ != skCount && kind_ != skNone; }
  bool KeepsCounts() const { return kind_ == skCount || kind_ == skAverage; }
  double Combine(double a, double b) const;
  double Neutral() const;
  void Recompute(int node);

  TnmqSummaryKind kind_ = skNone;
  int rows_ = 0;
  // Leaves at [rows_, 2 * rows_), node i combines nodes 2i and 2i + 1;
  // node 1 holds the whole.
  std::vector<double> values_;
  std::vector<int> counts_;
};
