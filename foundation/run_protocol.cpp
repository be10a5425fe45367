// TnmqProtokoll: sections, entry identifiers and the text line of an entry.
#include "foundation/run_protocol.h"

#include "foundation/date_routines.h"
#include "foundation/message_output.h"
#include "foundation/protocol_template.h"
#include "foundation/small_text_routines.h"

namespace {

// The ParentID given to the outermost section.
const QString kNoParent = QStringLiteral("-1");

// The prefix of a valid level; false for a level outside 0..6.
bool levelPrefix(int level, QString &prefix) {
  // Levels 0, 1 and 6 have no prefix; 2 and 3 are warnings and 4 and 5 are errors.
  static const char *const prefixes[] = {"", "", "Warnung: ", "Warnung (intern): ", "Fehler: ",
                                         "Schwerer Fehler: ", ""};
  if (level < 0 || level > 6) return false;
  prefix = QLatin1String(prefixes[level]);
  return true;
}

bool isFormatTemplate(const TnmqProtOptions &options) {
  const QString &t = options.MessageTemplate;
  // Kind 1 forces the "%" template, and kind 0 uses it when "%s" or "%d" occurs without "::".
  // Every other case uses the token template.
  if (options.TemplateKind == 1) return true;
  return options.TemplateKind == 0 && (t.contains(QLatin1String("%s")) || t.contains(QLatin1String("%d"))) &&
         !t.contains(QLatin1String("::"));
}

// Replaces ::INFO1:: to ::COUNT4:: regardless of case; counts are written even when zero, unlike
// the output without a template.
QString tokenTemplate(QString text, const QString (&info)[4], const int (&count)[4]) {
  for (int i = 0; i < 4; ++i) {
    const QString n = QString::number(i + 1);
    text.replace(QStringLiteral("::INFO") + n + QStringLiteral("::"), info[i], Qt::CaseInsensitive);
    text.replace(QStringLiteral("::COUNT") + n + QStringLiteral("::"), QString::number(count[i]),
                 Qt::CaseInsensitive);
  }
  return text;
}

}  // namespace

void protocolWarning(const QString &text, const QString &place) {
  // Warnings go to the window I/O when one exists, otherwise to the internal warning log.
  if (nmqWinIO())
    nmqWinIO()->InternalWarning(text, place);
  else
    LogInternalWarning(text);
}

TnmqProtokoll::TnmqProtokoll() = default;

// Closes every remaining section, so loggers still receive EndSection and Close.
TnmqProtokoll::~TnmqProtokoll() { CloseAll(); }

void TnmqProtokoll::AddLogger(const QString &name, std::unique_ptr<TnmqCustomLogger> logger) {
  // Names may repeat; Logger returns the first one added.
  loggers_.emplace_back(name, std::move(logger));
}

// The name is compared without regard to case; null when no logger has it.
TnmqCustomLogger *TnmqProtokoll::Logger(const QString &name) const {
  for (const auto &[loggerName, logger] : loggers_)
    if (loggerName.compare(name, Qt::CaseInsensitive) == 0) return logger.get();
  return nullptr;
}

void TnmqProtokoll::setLoggerDepths() {
  for (auto &entry : loggers_) entry.second->Depth = depth();
}

TnmqSectionEntry TnmqProtokoll::sectionEntry(const QString &text, const QString &name) const {
  // Reads act_, so it may only be called while a section is open.
  return TnmqSectionEntry{text, name, depth(), act_->ParentID, act_->CurrentID, outerName_};
}

void TnmqProtokoll::Open(const QString &sectionName) {
  sections_.emplace_back(sectionName, std::make_unique<TnmqProtOptions>());
  act_ = sections_.back().second.get();
  // The first section opens every logger and becomes the outer name that each entry carries.
  if (sections_.size() == 1) {
    for (auto &entry : loggers_) entry.second->Open();
    outerName_ = sectionName;
    act_->ParentID = kNoParent;
  } else {
    // A nested section's parent is the CurrentID of the enclosing section.
    act_->ParentID = sections_[sections_.size() - 2].second->CurrentID;
  }
  for (auto &entry : loggers_) {
    entry.second->Depth = depth();
    // With an empty BeginText no logger gets BeginSection. Otherwise each logger gets its own new
    // CurrentID, and the last one stays in the section.
    if (act_->BeginText.isEmpty()) continue;
    act_->CurrentID = newGuidStr();
    entry.second->BeginSection(sectionEntry(act_->BeginText, sectionName));
  }
}

void TnmqProtokoll::Close() {
  // A Close without an open section only warns.
  if (sections_.empty()) {
    protocolWarning(QStringLiteral("TnmqProtokoll.Close : kein Protokoll mehr offen"), QStringLiteral("Close"));
    return;
  }
  if (!act_->EndText.isEmpty()) {
    act_->CurrentID = newGuidStr();
    // Unlike in Open, one ID is shared by all loggers for the end entry.
    const TnmqSectionEntry end = sectionEntry(act_->EndText, sections_.back().first);
    for (auto &entry : loggers_) entry.second->EndSection(end);
  }
  // The section is removed only after EndSection, so the end entry still has the closed section's
  // depth.
  sections_.pop_back();
  // Closing the last section also closes the loggers and forgets the outer name.
  if (sections_.empty()) {
    act_ = nullptr;
    for (auto &entry : loggers_) entry.second->Close();
    outerName_.clear();
    return;
  }
  act_ = sections_.back().second.get();
  setLoggerDepths();
  // The parent of the section that is now current is set again from the section that encloses it.
  act_->ParentID = sections_.size() == 1 ? kNoParent : sections_[sections_.size() - 2].second->CurrentID;
}

void TnmqProtokoll::CloseAll() {
  while (IsOpen()) Close();
}

void TnmqProtokoll::FlushAll() {
  for (auto &entry : loggers_) entry.second->Save();
}

bool TnmqProtokoll::GetCodeText(const QString &, QString &text) const {
  // No codes are known: the text is always empty and the answer false, so FormatLine uses the
  // message text.
  text.clear();
  return false;
}

void TnmqProtokoll::Log(int level, const QString &code, const QString &text, QObject *sender,
                        const QVariant &reserved, const QString &info1, const QString &info2,
                        const QString &info3, const QString &info4, int count1, int count2, int count3,
                        int count4, const QString &remark) {
  // Logging with no open section only warns and is dropped.
  if (sections_.empty()) {
    protocolWarning(QStringLiteral("TnmqProtokoll.Log : Open wurde nicht aufgerufen"),
                    QStringLiteral("TnmqProtokoll.Log"));
    return;
  }
  if (!act_) {
    protocolWarning(QStringLiteral("TnmqProtokoll.Log : Open wurde nicht aufgerufen, ActProtOptions ist leer"),
                    QStringLiteral("TnmqProtokoll.Log"));
    return;
  }
  // Each entry gets a new ID and the next position within its section.
  act_->CurrentID = newGuidStr();
  ++act_->Position;
  const TnmqProtEntry entry{level,     code,        text,          sections_.back().first,
                            outerName_, act_->CurrentID, act_->ParentID, depth(),
                            act_->Position, Step,     sender,        reserved,
                            {info1, info2, info3, info4}, {count1, count2, count3, count4}, remark};
  QString line;
  bool lineBuilt = false;
  // Loggers that do not want lines get the structured entry. The others share one formatted line,
  // built once.
  for (auto &[name, logger] : loggers_) {
    if (!logger->WantsLines) {
      logger->Log(entry);
      continue;
    }
    // An empty text leaves line empty, yet every line logger is still called with it.
    if (!lineBuilt && !text.isEmpty()) line = FormatLine(level, code, text, entry.Info, entry.Count);
    lineBuilt = true;
    logger->LogLine(level, line);
  }
}

QString TnmqProtokoll::FormatLine(int level, const QString &code, const QString &text, const QString (&info)[4],
                                  const int (&count)[4]) const {
  QString line;
  if (Timestamps) line = nowStr() + QLatin1Char(' ');
  QString prefix;
  // An invalid level only warns; the line is still written, without a prefix.
  if (levelPrefix(level, prefix))
    line += prefix;
  else
    protocolWarning(QStringLiteral("Level nicht gueltig : ") + QString::number(level),
                    QStringLiteral("TnmqProtokoll.Log"));
  QString codeText;
  GetCodeText(code, codeText);
  line += (codeText.isEmpty() ? text : codeText) + QLatin1Char(' ');
  const TnmqProtOptions &options = *act_;
  // Without a template each info is followed by a space, empty ones too, and only counts above 0
  // are written.
  if (options.MessageTemplate.isEmpty()) {
    for (const QString &i : info) line += i + QLatin1Char(' ');
    for (int c : count)
      if (c > 0) line += QString::number(c) + QLatin1Char(' ');
  } else if (isFormatTemplate(options)) {
    // Arguments come in this order: info1 to info4, then count1 to count4, so "%s" takes info1 and
    // "%4:d" count1.
    line += formatProtocolTemplate(options.MessageTemplate, {info[0], info[1], info[2], info[3], count[0],
                                                             count[1], count[2], count[3]}) +
            QLatin1Char(' ');
  } else {
    // Unlike the other two branches, no space is added after the token template.
    line += tokenTemplate(options.MessageTemplate, info, count);
  }
  return line;
}
