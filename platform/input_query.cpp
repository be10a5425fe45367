// InputQuery through the installed box.
#include "platform/input_query.h"

namespace {

TInputQueryProc &installed() {
  static TInputQueryProc proc;
  return proc;
}

}  // namespace

bool InputQuery(const QString &caption, const QString &prompt, QString &value) {
  // An empty slot tests false, so nothing is called and value stays as given; the function-local
  // static exists from the first call on.
  return installed() && installed()(caption, prompt, value);
}

TInputQueryProc setInputQueryProc(TInputQueryProc proc) {
  TInputQueryProc before = std::move(installed());
  installed() = std::move(proc);
  return before;
}

const TInputQueryProc &inputQueryProc() { return installed(); }
