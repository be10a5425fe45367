// The call record: reset and its ini text in both directions.
#include "foundation/call_params.h"

#include "foundation/text_values.h"
#include "platform/ini_file.h"
#include "platform/string_list.h"

namespace {

// The line separator is used both in the key lines and between the sections that CallParamsToIni
// writes.
const QString kCrLf = QStringLiteral("\r\n");
const QString kSection = QStringLiteral("CallParams");

// A missing key or text that is not a number reads as 0. "12" gives 12, while "" and "abc" give 0.
// A missing SID therefore reads as 0, not -1.
int readInt(const TMemIniFile &ini, const QString &key) {
  bool ok = false;
  const int n = ini.ReadString(kSection, key, QString()).toInt(&ok);
  return ok ? n : 0;
}

// "0" is false, any other number true; no number gives the default false.
bool readBool(const TMemIniFile &ini, const QString &key) {
  bool ok = false;
  const int n = ini.ReadString(kSection, key, QString()).toInt(&ok);
  return ok && n != 0;
}

// A missing key reads as an empty string.
QString readText(const TMemIniFile &ini, const QString &key) {
  return ini.ReadString(kSection, key, QString());
}

}  // namespace

// After the reset to defaults, SID is -1 and KeepForm is false.
void ClearCallParams(TnmqCallParams &params) {
  params = TnmqCallParams();
  params.SID = -1;
  params.KeepForm = false;
}

// The record is cleared first, so only the connection and the callback differ from a reset record.
void InitCallParams(QObject *connection, const TnmqCallBack &callBack, TnmqCallParams &params) {
  ClearCallParams(params);
  params.Connection = connection;
  params.CallBack = callBack;
}

// The key lines go into the [CallParams] section. Params and SqlText are written unchanged in
// their own sections, with SqlText last. IconsSmall and IconsLarge are always written as 0.
// KeepForm, Connection and CallBack are not written.
void CallParamsToIni(const TnmqCallParams &p, QString &text) {
  setTextBool(text, QStringLiteral("AdminModus"), p.AdminModus);
  setTextValue(text, QStringLiteral("Caption"), p.Caption, kCrLf);
  setTextValue(text, QStringLiteral("Modus"), p.Modus, kCrLf);
  setTextValue(text, QStringLiteral("FormStyle"), p.FormStyle, kCrLf);
  setTextValue(text, QStringLiteral("ViewMode"), p.ViewMode, kCrLf);
  setTextInt(text, QStringLiteral("SID"), p.SID);
  setTextValue(text, QStringLiteral("MenuID"), p.MenuID, kCrLf);
  setTextValue(text, QStringLiteral("MenuSID"), p.MenuSID, kCrLf);
  setTextValue(text, QStringLiteral("MenuFB"), p.MenuFB, kCrLf);
  setTextValue(text, QStringLiteral("ObjectCode"), p.ObjectCode, kCrLf);
  setTextValue(text, QStringLiteral("ObjectID"), p.ObjectID, kCrLf);
  setTextValue(text, QStringLiteral("ObjectSID"), p.ObjectSID, kCrLf);
  setTextValue(text, QStringLiteral("Label"), p.Label, kCrLf);
  setTextInt(text, QStringLiteral("Result"), p.Result);
  setTextValue(text, QStringLiteral("ResultString"), p.ResultString, kCrLf);
  setTextInt(text, QStringLiteral("IconsSmall"), 0);
  setTextInt(text, QStringLiteral("IconsLarge"), 0);
  text = QStringLiteral("[CallParams]") + kCrLf + text + kCrLf + kCrLf +
         QStringLiteral("[CallParams.Params]") + kCrLf + p.Params + kCrLf + kCrLf +
         QStringLiteral("[CallParams.SqlText]") + kCrLf + p.SqlText;
}

// Lines are collected after each header, and the buffer is cleared at the next header. It stops at
// the first header after the wanted section. For "[A]", "x", "[B]", "y" and section A, the result
// is "x" plus CRLF. A section that ends the text is returned when the loop ends. Each line is
// copied untrimmed and followed by CRLF.
QString iniSectionText(const QString &text, const QString &section) {
  TStringList lines;
  lines.SetText(text);
  QString current, collected;
  for (int i = 0; i < lines.Count(); ++i) {
    const QString trimmed = lines[i].trimmed();
    if (trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'))) {
      if (current == section) break;
      collected.clear();
      current = trimmed.mid(1, trimmed.size() - 2);
    } else {
      collected += lines[i] + kCrLf;
    }
  }
  return collected;
}

// The record is cleared first, so keys that are absent keep the reset values only where the reader
// has no default of its own. The two raw sections are cut out as text. The keys are read through
// the ini reader from [CallParams].
void CallParamsFromIni(const QString &text, TnmqCallParams &p) {
  ClearCallParams(p);
  p.Params = iniSectionText(text, QStringLiteral("CallParams.Params"));
  p.SqlText = iniSectionText(text, QStringLiteral("CallParams.SqlText"));
  TMemIniFile ini;
  ini.SetText(text);
  p.AdminModus = readBool(ini, QStringLiteral("AdminModus"));
  p.Caption = readText(ini, QStringLiteral("Caption"));
  p.Modus = readText(ini, QStringLiteral("Modus"));
  p.FormStyle = readText(ini, QStringLiteral("FormStyle"));
  p.ViewMode = readText(ini, QStringLiteral("ViewMode"));
  p.SID = readInt(ini, QStringLiteral("SID"));
  p.MenuID = readText(ini, QStringLiteral("MenuID"));
  p.MenuSID = readText(ini, QStringLiteral("MenuSID"));
  p.MenuFB = readText(ini, QStringLiteral("MenuFB"));
  p.ObjectCode = readText(ini, QStringLiteral("ObjectCode"));
  p.ObjectID = readText(ini, QStringLiteral("ObjectID"));
  p.ObjectSID = readText(ini, QStringLiteral("ObjectSID"));
  p.ResultString = readText(ini, QStringLiteral("ResultString"));
  p.Label = readText(ini, QStringLiteral("Label"));
  p.Result = readInt(ini, QStringLiteral("Result"));
}
