// Data requests and saving (placeholder bodies until the request layer lands).
#include "data/data_request.h"

int data_request(TnmqCustomConnection *, TnmqDatasource *, const QString &, const QString &,
                 const QString &, bool, bool) {
  return -1;
}

int apply_updates(TnmqCustomConnection *, TnmqDatasource *, const QString &) { return -1; }
