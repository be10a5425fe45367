// TnmqProtokoll: the structured run protocol. A caller opens named, nested
// sections and writes entries into the innermost one; the protocol stores
// nothing itself and hands every entry to its loggers, either as one
// formatted line (text loggers) or with every field (structured loggers).
// Every entry gets a new identifier (32 hex digits); the entries of a
// nested section carry as parent the last entry of the section below.
//
// Text line of an entry: ["dd.mm.yyyy hh:nn:ss "] + level prefix + (the
// code's text, else the entry text) + " " + then, without a template,
// info 1..4 each + " " and each count above 0 + " "; with a format
// template (kind 1, or kind 0 holding "%s"/"%d" and no "::") the template
// formatted with info 1..4 and count 1..4, + " "; otherwise the template
// with "::INFO1::".."::COUNT4::" replaced (letter case ignored).
// Prefixes: level 2 "Warnung: ", 3 "Warnung (intern): ", 4 "Fehler: ",
// 5 "Schwerer Fehler: "; 0, 1 and 6 none.
//
// Misuse (no open section, an invalid level) gives internal warnings of
// the message output, never an exception.
#pragma once

#include <QString>
#include <QVariant>
#include <memory>
#include <utility>
#include <vector>

class QObject;

// Options of one open section.
class TnmqProtOptions {
 public:
  QString MessageTemplate;
  int TemplateKind = 0;  // 0 detect, 1 format string, 2 token template
  QString BeginText;     // when set, opening the section sends a section entry
  QString EndText;       // when set, closing it does
  QString CurrentID;     // the last entry of this section
  QString ParentID;      // "-1" for the outermost section
  int Position = 0;      // entries written in this section
};

// Every field of one entry as the structured loggers receive it.
struct TnmqProtEntry {
  int Level = 0;
  QString Code;
  QString Text;
  QString Section;       // innermost section's name
  QString OuterSection;  // outermost section's name
  QString ID;
  QString ParentID;
  int Depth = 0;
  int Position = 0;
  int Step = 0;
  QObject *Sender = nullptr;
  QVariant Reserved;
  QString Info[4];
  int Count[4] = {0, 0, 0, 0};
  QString Remark;
};

// A section entry: begin or end text of a section.
struct TnmqSectionEntry {
  QString Text;
  QString Section;
  int Depth = 0;
  QString ParentID;
  QString ID;
  QString OuterSection;
};

class TnmqCustomLogger {
 public:
  virtual ~TnmqCustomLogger() = default;
  // True: the protocol calls LogLine; false: the structured Log.
  bool WantsLines = false;
  // Open sections minus 1; the protocol sets it when sections open or close.
  int Depth = 0;

  // The first section of the protocol was opened / the last one closed.
  virtual void Open() {}
  virtual void Close() {}
  virtual void Log(const TnmqProtEntry &) {}
  virtual void LogLine(int /*level*/, const QString & /*line*/) {}
  virtual void BeginSection(const TnmqSectionEntry &) {}
  virtual void EndSection(const TnmqSectionEntry &) {}
  // Writes what is pending.
  virtual void Save() {}
};

class TnmqProtokoll {
 public:
  TnmqProtokoll();
  // Closes every open section, then frees the loggers.
  virtual ~TnmqProtokoll();
  TnmqProtokoll(const TnmqProtokoll &) = delete;
  TnmqProtokoll &operator=(const TnmqProtokoll &) = delete;

  virtual void Log(int level, const QString &code, const QString &text, QObject *sender = nullptr,
                   const QVariant &reserved = QVariant(), const QString &info1 = QString(),
                   const QString &info2 = QString(), const QString &info3 = QString(),
                   const QString &info4 = QString(), int count1 = 0, int count2 = 0, int count3 = 0,
                   int count4 = 0, const QString &remark = QString());
  virtual void Open(const QString &sectionName);
  virtual void Close();
  // The text of a code; the base knows none and answers false.
  virtual bool GetCodeText(const QString &code, QString &text) const;

  bool IsOpen() const { return !sections_.empty(); }
  void CloseAll();
  // Save on every logger.
  void FlushAll();
  // The protocol owns the logger from now on.
  void AddLogger(const QString &name, std::unique_ptr<TnmqCustomLogger> logger);
  TnmqCustomLogger *Logger(const QString &name) const;

  // The innermost open section's options, nullptr when none is open.
  TnmqProtOptions *ActProtOptions() const { return act_; }
  const QString &OuterSection() const { return outerName_; }
  int Step = 0;
  bool Timestamps = true;  // text lines begin with the date and time

  // The text line of an entry (see above); warns of an invalid level.
  QString FormatLine(int level, const QString &code, const QString &text, const QString (&info)[4],
                     const int (&count)[4]) const;

 private:
  int depth() const { return int(sections_.size()) - 1; }
  void setLoggerDepths();
  TnmqSectionEntry sectionEntry(const QString &text, const QString &name) const;

  std::vector<std::pair<QString, std::unique_ptr<TnmqProtOptions>>> sections_;  // innermost last
  std::vector<std::pair<QString, std::unique_ptr<TnmqCustomLogger>>> loggers_;
  TnmqProtOptions *act_ = nullptr;
  QString outerName_;
};

// An internal warning of the message output at that place; without the
// global message-output object, through LogInternalWarning.
void protocolWarning(const QString &text, const QString &place);
