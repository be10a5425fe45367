// TnmqMemoDialog, the small window that shows a long text in a fixed-font
// memo: read-only for information texts (ShowMemoDlg), or editable with a
// Retry button for a failed SQL statement, the caret on the error position
// (ShowMemoDlgSQLError). installMemoDialogs puts both into the seams of
// foundation/controls_services.h. The arithmetic of the error position is
// exposed for tests.
#pragma once

#include <QDialog>
#include <QString>

class TnmqBitBtn;
class TnmqMemoBasic;

class TnmqMemoDialog : public QDialog {
  Q_OBJECT

 public:
  explicit TnmqMemoDialog(QWidget *parent = nullptr);

  // Turns btnOk into the Retry button left of a visible Cancel button.
  void SetRetryButtons();
  // Enter in the read-only memo closes the dialog with OK.
  void MemoKeyDown(TnmqMemoBasic *sender, int &key, Qt::KeyboardModifiers shift);
  // Puts the caret on the error position and scrolls it into view.
  void ShowErrorPosition(const QString &position);

  TnmqMemoBasic *Memo = nullptr;
  TnmqBitBtn *btnOk = nullptr;
  TnmqBitBtn *btnCancel = nullptr;

 public slots:
  void reject() override;

 protected:
  void resizeEvent(QResizeEvent *event) override;

 private:
  int escapeResult_ = 1;  // mrOk until the retry buttons come
  int okLeft_ = 479;      // at the design width
};

// Installs the dialog as ShowMemoDlg and ShowMemoDlgSQLError of the
// controls services. ShowMemoDlg shows the text read-only (with nobody to
// see it, as an information of the message output). ShowMemoDlgSQLError
// answers True only when closed with Retry, and then the statement holds
// the edited text without the header line; with nobody to answer it
// answers False at once.
void installMemoDialogs();

// "-- " + caption + CR LF: the line put above the statement.
QString sqlErrorHeader(const QString &caption);
// The error position moved past the header: a number plus the header's
// length, "line;column" one line down; empty stays empty, other text stays.
QString adjustErrorPosForHeader(const QString &position, const QString &header);
// text without any occurrence of the header (ignoring case).
QString removeSqlErrorHeader(const QString &text, const QString &header);
// The selection for an error position in text (CR LF lines): a number N
// starts at N; "L;C" at column C (from 1) of line L (from 1); the length is
// the run of word characters there, at least 1. False (no change) for an
// empty position, L < 1 or a missing line.
bool errorPosSelection(const QString &text, const QString &position, int &start, int &length);
// The lines to scroll down so that caret line (from 0) shows in a memo of
// that height; 0 when it shows already.
int errorPosScrollLines(int memoHeight, int caretLine);
