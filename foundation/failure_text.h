// A failure's text in its two parts, kept apart where the failure arises:
// `text` as the protocol, a row's detail and the SQL log carry it (with the
// statement that failed and the database layer's timing), and `said`, what
// the error channel carries of it (the engine's or driver's words, the
// system's reason, the file). Text without such detail is both.
#pragma once

#include <QString>

struct TFailureText {
  QString text;
  QString said;

  TFailureText() = default;
  // Plain text: the operator reads all of it.
  TFailureText(const QString &plain) : text(plain), said(plain) {}  // NOLINT(google-explicit-constructor)
  TFailureText(const QString &full, const QString &operatorPart) : text(full), said(operatorPart) {}

  bool isEmpty() const { return text.isEmpty(); }
  // Appends to both parts.
  TFailureText &operator+=(const TFailureText &tail);
  // Both parts made into a text the same way, such as a row's text that
  // names the failure as its reason.
  template <typename Make>
  TFailureText map(const Make &make) const {
    return {make(text), make(said)};
  }
};

TFailureText operator+(TFailureText head, const TFailureText &tail);

// A global parameter set to failure.text, with failure.said kept beside it.
void setGloFailure(const QString &name, const TFailureText &failure);
// The global parameter's text with the said part kept beside it, as long as
// the parameter still holds the text it was set with; a text set otherwise
// is said as it is.
TFailureText gloFailure(const QString &name);
