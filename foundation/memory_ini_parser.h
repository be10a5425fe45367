// TMemoryIniParser: ini text held in memory (no file), whose long values
// continue in numbered keys (key#1, key#2, ...).
#pragma once

#include <QString>

#include "platform/ini_file.h"

class TMemoryIniParser : public TMemIniFile {
 public:
  explicit TMemoryIniParser(const QString &text);
  // The key's value; when it is empty, the values of key#1, key#2, ... for
  // as long as those keys exist, each followed by CR LF; the default when
  // the result is empty.
  void ReadText(const QString &section, const QString &ident, QString &value,
                const QString &defaultValue) const;
};
