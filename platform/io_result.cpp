// The pending run-time I/O result and the mapping of system error numbers.
#include "platform/io_result.h"

#include <cerrno>

namespace {

// One value for the whole process, not per thread; a second setIOResult before IOResult overwrites
// the first.
int pending = 0;

}  // namespace

void setIOResult(int code) { pending = code; }

int IOResult() {
  const int code = pending;
  pending = 0;
  return code;
}

int fileErrorCode(int errnoValue, bool writing) {
  switch (errnoValue) {
    case 0: return 0;
    case ENOENT: return 2;
    case ENOTDIR: return 3;
    case EMFILE:
    case ENFILE: return 4;
    case EACCES:
    case EPERM:
    case EISDIR:
    case ENOTEMPTY: return 5;
    case EXDEV: return 17;
    // The only case where writing matters: EIO gives 101 while writing, otherwise 100.
    case EIO: return writing ? 101 : 100;
    case ENOSPC:
    case EFBIG:
    case EDQUOT: return 101;
    case EROFS: return 150;
    default: return 10000 + errnoValue;
  }
}
