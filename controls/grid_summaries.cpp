// Summaries over a column's values: a pass, and a tree kept row by row.
#include "controls/grid_summaries.h"

#include <algorithm>
#include <cmath>
#include <limits>

// NaN is ignored. The first value sets both minimum and maximum, because their start value of 0
// would otherwise win. Example: with 5 and 7 the minimum is 5, not 0.
void TnmqGridSummaryPass::Add(double value) {
  if (std::isnan(value)) return;
  min_ = count_ == 0 ? value : std::min(min_, value);
  max_ = count_ == 0 ? value : std::max(max_, value);
  sum_ += value;
  ++count_;
}

// With no values, the minimum and maximum stay at 0 and the average returns 0 instead of dividing
// by a zero count.
double TnmqGridSummaryPass::Value() const {
  switch (kind_) {
    case skSum: return sum_;
    case skMin: return min_;
    case skMax: return max_;
    case skCount: return count_;
    case skAverage: return count_ ? sum_ / count_ : 0.0;
    default: return 0.0;
  }
}

// The identity of Combine: +infinity for a minimum, -infinity for a maximum, 0 for a sum. A leaf
// holding it leaves its parents unchanged.
double TnmqGridSummaryTree::Neutral() const {
  switch (kind_) {
    case skMin: return std::numeric_limits<double>::infinity();
    case skMax: return -std::numeric_limits<double>::infinity();
    default: return 0.0;
  }
}

double TnmqGridSummaryTree::Combine(double a, double b) const {
  switch (kind_) {
    case skMin: return std::min(a, b);
    case skMax: return std::max(a, b);
    default: return a + b;
  }
}

// Leaves sit at rows_ + r and inner nodes are filled from rows_ - 1 down to 1, so both children of
// a node are ready before it. Example for 3 rows: leaves 3, 4, 5; node 2 = 4 with 5; node 1 = 2
// with 3. Index 0 is unused. With no rows, the vectors stay empty.
void TnmqGridSummaryTree::Build(TnmqSummaryKind kind, const std::vector<double> &values) {
  kind_ = kind;
  rows_ = int(values.size());
  values_.clear();
  counts_.clear();
  if (KeepsValues()) values_.assign(2 * size_t(rows_), Neutral());
  if (KeepsCounts()) counts_.assign(2 * size_t(rows_), 0);
  for (int r = 0; r < rows_; ++r) {
    const bool has = !std::isnan(values[size_t(r)]);
    if (KeepsValues() && has) values_[size_t(rows_ + r)] = values[size_t(r)];
    if (KeepsCounts()) counts_[size_t(rows_ + r)] = has ? 1 : 0;
  }
  for (int node = rows_ - 1; node >= 1; --node) Recompute(node);
}

void TnmqGridSummaryTree::Recompute(int node) {
  const size_t left = 2 * size_t(node), right = left + 1;
  if (KeepsValues()) values_[size_t(node)] = Combine(values_[left], values_[right]);
  if (KeepsCounts()) counts_[size_t(node)] = counts_[left] + counts_[right];
}

// Rewrites one leaf, then recomputes each ancestor by halving the index until node 1. Example for
// 3 rows: row 1 is leaf 4, then nodes 2 and 1.
void TnmqGridSummaryTree::Set(int row, double value) {
  if (row < 0 || row >= rows_) return;
  const bool has = !std::isnan(value);
  int node = rows_ + row;
  if (KeepsValues()) values_[size_t(node)] = has ? value : Neutral();
  if (KeepsCounts()) counts_[size_t(node)] = has ? 1 : 0;
  for (node /= 2; node >= 1; node /= 2) Recompute(node);
}

// Reads the root. The early return keeps the empty vectors from being indexed. A minimum or
// maximum still at its infinite neutral value means no values and gives 0, as the pass does.
double TnmqGridSummaryTree::Value() const {
  if (rows_ == 0) return 0.0;
  const int count = KeepsCounts() ? counts_[1] : 0;
  switch (kind_) {
    case skSum: return values_[1];
    case skMin:
    case skMax: return std::isinf(values_[1]) ? 0.0 : values_[1];
    case skCount: return count;
    case skAverage: return count ? values_[1] / count : 0.0;
    default: return 0.0;
  }
}
