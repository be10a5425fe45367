// The import of an input folder.
#include "replication/transport_import_dir.h"

bool transportImportDir(QWidget *, TnmqCustomConnection *, const QString &, TnmqProgressBar *,
                        TnmqProgressBar *, TnmqLabel *, TnmqLabel *, bool, bool) {
  return false;
}
