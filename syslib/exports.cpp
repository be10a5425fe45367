// The C exports of libnmq21.so: compatibility answers and the converter.
// No exception may leave the library, so every entry catches them.
#define NMQ21_BUILDING
#include "syslib/nmq21.h"

#include "syslib/compatibility_answers.h"
#include "syslib/sql_converter.h"

#include <QString>

#include <cstdlib>
#include <cstring>

namespace {

char *copyToMalloc(const QByteArray &bytes) {
  const size_t size = static_cast<size_t>(bytes.size()) + 1;
  char *text = static_cast<char *>(std::malloc(size));
  if (text) std::memcpy(text, bytes.constData(), size);
  return text;
}

}  // namespace

extern "C" NMQ21_API uint16_t CompileInfo(uint16_t code) { return libraryCompileInfo(code); }

extern "C" NMQ21_API const char *getCompVersion(uint16_t code) {
  return libraryCompVersion(code);
}

extern "C" NMQ21_API void sqlConvert(char **result, const char *statement, int32_t mode) {
  if (!result) return;
  *result = nullptr;
  try {
    QString converted;
    sqlConvert(converted, QString::fromUtf8(statement ? statement : ""), static_cast<int>(mode));
    *result = copyToMalloc(converted.toUtf8());
  } catch (...) {
    *result = nullptr;
  }
}

extern "C" NMQ21_API void nmqFreeText(char *text) { std::free(text); }
