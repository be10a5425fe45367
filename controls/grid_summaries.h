// The summaries of the grid (sum, minimum, maximum, count or average)
// over a column's values:
//   TnmqGridSummaryPass   one pass over values taken one after the other
//                         (the rows of a group);
//   TnmqGridSummaryTree   the values of all rows kept as a tree of partial
//                         results, so that a changed row costs a walk up
//                         the tree (log of the rows) in place of a pass over
//                         every row (the footer keeps one per summary).
// NaN stands for a value that counts for nothing (an empty value, or a row
// the grid does not show); a count takes any other value as one.
#pragma once

#include <vector>

#include "controls/grid_types.h"

class TnmqGridSummaryPass {
 public:
  explicit TnmqGridSummaryPass(TnmqSummaryKind kind) : kind_(kind) {}
  void Add(double value);
  // 0 for a minimum, maximum or average over no values.
  double Value() const;

 private:
  TnmqSummaryKind kind_;
  double sum_ = 0, min_ = 0, max_ = 0;
  int count_ = 0;
};

class TnmqGridSummaryTree {
 public:
  // Builds the tree over one value per row, replacing what was there.
  void Build(TnmqSummaryKind kind, const std::vector<double> &values);
  // The row's value changed. Rows outside are ignored.
  void Set(int row, double value);
  // The summary as a pass over the same values gives it.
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
