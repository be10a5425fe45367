// Ini files as the class library offers them: TMemIniFile keeps a file (or a
// text) in memory and writes it back with UpdateFile; TIniFile writes every
// change through at once. Section and key names ignore letter case; values
// are read with surrounding blanks removed and written as given. Lines the
// program does not change (comments, order, blank lines) stay as they were.
#pragma once

#include <QString>
#include <QStringList>

#include "platform/exceptions.h"

class TStringList;

// A file that exists but cannot be read, or cannot be written.
NMQ_DECLARE_EXCEPTION(EIniFileException, Exception)

class TMemIniFile {
 public:
  // How the file's bytes are read and written back: valid UTF-8 (with or
  // without a byte-order mark) stays UTF-8, anything else is Windows-1252.
  enum class Encoding { Utf8, Utf8Bom, Ansi };

  // Without a file: the contents come from SetText; UpdateFile does nothing.
  TMemIniFile();
  // Loads the file; a missing file gives empty contents (and is created by
  // the first UpdateFile). Raises EIniFileException when it exists but
  // cannot be read.
  explicit TMemIniFile(const QString &fileName);
  TMemIniFile(const TMemIniFile &) = delete;
  TMemIniFile &operator=(const TMemIniFile &) = delete;
  virtual ~TMemIniFile();

  const QString &FileName() const { return fileName_; }
  Encoding FileEncoding() const { return encoding_; }

  // The key's value, trimmed; the default when the section or key is missing.
  QString ReadString(const QString &section, const QString &ident, const QString &def) const;
  // Sets the key, adding it (and its section) at the end when missing. Line
  // breaks in the names or the value become blanks, so that a value can
  // never add keys or sections of its own.
  virtual void WriteString(const QString &section, const QString &ident, const QString &value);
  // The key names of the section in file order (the list is cleared first).
  void ReadSection(const QString &section, TStringList &keys) const;
  // The section names in file order, each once.
  void ReadSections(TStringList &sections) const;
  virtual void EraseSection(const QString &section);
  virtual void DeleteKey(const QString &section, const QString &ident);
  bool SectionExists(const QString &section) const;
  bool ValueExists(const QString &section, const QString &ident) const;

  // Writes the contents to the file (replacing it as a whole, so a failed
  // write leaves the old file). Raises EIniFileException on failure.
  virtual void UpdateFile();

  // The contents as lines, each followed by the file's line end.
  QString Text() const;
  void SetText(const QString &text);

 private:
  int headerLine(const QString &section) const;
  int sectionEnd(int header) const;
  int keyLine(const QString &section, const QString &ident) const;
  void load(const QByteArray &bytes);
  QByteArray encodedContents();

  QString fileName_;
  QStringList lines_;
  QString lineEnd_ = QStringLiteral("\r\n");
  Encoding encoding_ = Encoding::Utf8;
};

// Every change is written to the file at once (UpdateFile after each write,
// erase and delete).
class TIniFile : public TMemIniFile {
 public:
  explicit TIniFile(const QString &fileName) : TMemIniFile(fileName) {}
  void WriteString(const QString &section, const QString &ident, const QString &value) override;
  void EraseSection(const QString &section) override;
  void DeleteKey(const QString &section, const QString &ident) override;
};
