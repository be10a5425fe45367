// Number ranges (placeholder body until the number-range layer lands).
#include "data/number_ranges.h"

int nextS99(TnmqClientDataSet *, const QString &, const QString &) { return -1; }
