// The call record TnmqCallParams with which one module opens a form or calls
// an object of another, its reset, and its ini text form (section
// CallParams with the members, CallParams.Params and CallParams.SqlText with
// the parameter and SQL lines) for calls through a text channel.
#pragma once

#include <QList>
#include <QString>
#include <functional>

#include "platform/variant.h"

class QObject;
class QWidget;

// The array of variants a form passes with a message code to its caller.
using TnmqParams = QList<Variant>;
// The caller's message function.
using TnmqCallBack = std::function<int(int code, TnmqParams &params)>;

struct TnmqCallParams {
  QObject *Connection = nullptr;   // remote-server component; the form's own when null
  QObject *IconsLarge = nullptr;   // image lists of the caller, not owned
  QObject *IconsSmall = nullptr;
  bool AdminModus = false;
  QString Caption;
  QString Modus;
  QString FormStyle;
  QString ViewMode;
  QString SqlFilter;
  QString SqlFilterAll;
  QString SqlFilterBasic;
  QString SqlFilterDefault;
  QString SqlFilterNew;
  QString Params;                  // name=value lines
  int SID = -1;
  QString ExternalLinks;
  QString SqlText;
  QString MenuID;
  QString MenuFB;
  QString ObjectCode;
  QString ObjectID;
  QString MenuSID;
  QString ObjectSID;
  QString S17Sid;
  TnmqCallBack CallBack;
  QString ResultString;
  int Result = 0;
  QWidget *Form = nullptr;
  bool KeepForm = false;
  bool Maximized = false;
  bool ShowNormal = false;
  QString Label;
};

// Every member empty, zero, null or false; then SID -1.
void ClearCallParams(TnmqCallParams &params);
// ClearCallParams, then the connection and the call-back.
void InitCallParams(QObject *connection, const TnmqCallBack &callBack, TnmqCallParams &params);

// The record's ini text. The key lines are set into the text the variable
// already holds (callers pass an empty one). The image lists are written as
// 0: references never travel through text.
void CallParamsToIni(const TnmqCallParams &params, QString &text);
// Resets the record, then reads the members, the parameter lines and the
// SQL lines from the text (each line followed by CR LF). A missing section
// gives the lines of the text's last section.
void CallParamsFromIni(const QString &text, TnmqCallParams &params);
// The lines of one section of an ini text (exact, case-sensitive name),
// each followed by CR LF; the last section's lines when it is missing.
QString iniSectionText(const QString &text, const QString &section);
