// The one shared progress dialog of long operations: a stack of levels
// (the innermost owns the main bar and the message), an optional second bar
// that counts items of an outer operation, the lock that silences nested
// levels, and the cancel request. The model is headless; what the person
// sees is a view: the Qt dialog (forms/progress_dialog_view.h) where one is installed and
// a display is there, otherwise lines on the debug channel.
//
// Cancel stops nothing by itself: it makes the next Step or SetMessage
// answer False once, and the caller decides.
#pragma once

#include <QElapsedTimer>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QWidget;
class TfrmProgressDlg;

// What a view shows of the dialog; the model calls it after each change.
class TProgressView {
 public:
  virtual ~TProgressView() = default;
  // A level was opened (levelCount levels now) or closed.
  virtual void LevelOpened(const TfrmProgressDlg &dialog) = 0;
  virtual void LevelClosed(const TfrmProgressDlg &dialog) = 0;
  // Position, maximum, texts or captions changed.
  virtual void Refresh(const TfrmProgressDlg &dialog) = 0;
  // The message changed.
  virtual void MessageChanged(const TfrmProgressDlg &dialog) = 0;
  virtual void SetCancelEnabled(bool enabled) = 0;
  // Lets pending window messages run (a click on Cancel among them).
  virtual void ProcessMessages() = 0;
  // After a cancel request: does the cancel stand? The dialog asks the
  // person; without one the request came from the program itself.
  virtual bool ConfirmCancel() = 0;
};

// Makes the view of a new dialog. The Qt dialog's factory (forms/progress_dialog_view.h)
// is used when the UI service is the Qt one and a display exists, or always
// with `always` (tests). Without a factory: the headless view.
using TProgressViewFactory = std::function<std::unique_ptr<TProgressView>(TfrmProgressDlg &)>;
void setProgressViewFactory(TProgressViewFactory factory, bool always = false);

// Set by a counting begin with lock; while set, BeginProgress and
// BeginProgressMessage answer null. Its opener clears it before its own
// EndProgress.
extern bool progressLocked;

class TfrmProgressDlg {
 public:
  struct Level {
    int maximum = 0;  // -1: no bar (message only)
    int position = 0;
    QString message;
    bool compact = false;
    bool bigMessage = false;  // message-only level with the tall message
    QWidget *owner = nullptr;
    QElapsedTimer started;
  };

  TfrmProgressDlg();
  ~TfrmProgressDlg();
  TfrmProgressDlg(const TfrmProgressDlg &) = delete;
  TfrmProgressDlg &operator=(const TfrmProgressDlg &) = delete;

  // False once when Cancel was requested since the last step.
  bool Step(int increment = 1, int position = 0);
  // Step; on a cancel asks "Wollen Sie den Vorgang abbrechen?" and answers
  // False only on Yes.
  bool StepAsk(int increment = 1, int position = 0);
  // Stores and shows the level's message; False when cancelled.
  bool SetMessage(const QString &text);
  // The level's maximum (negative counts as 0) and position 0.
  void SetMax(int maximum);
  void SetCancelEnabled(bool enabled);
  // Moves the second bar (to position when >= 0, else by increment).
  bool StepCount(int increment = 1, int position = -1);
  bool StepCountAsk(int increment = 1, int position = -1);
  bool IsCancelled() const { return cancelled_; }
  // Closes the innermost level (frees the dialog with the last one). True
  // unless the dialog was cancelled. While progressLocked is set only the
  // count step happens.
  bool EndProgress();

  // What the Cancel button does (in every view, and for unattended use).
  void RequestCancel();

  // ---- Read by the views ------------------------------------------------------
  const Level &Current() const { return levels_.back(); }
  int LevelCount() const { return int(levels_.size()); }
  QString Caption() const { return caption_; }
  bool NoMaximum() const { return noMaximum_; }
  bool CancelEnabled() const { return cancelEnabled_; }
  bool SecondBarActive() const { return secondBarActive_; }
  int CountMax() const { return countMax_; }
  int CountPosition() const { return countPosition_; }
  bool MainBarHidden() const { return mainBarHidden_; }
  // The position text ("2441 / 4883 KB", "0/0" with maximum 0, empty
  // without a maximum) and the percent ("50 %").
  QString PositionText() const;
  QString PercentText() const;
  QString ElapsedText() const;
  // Percent of the second bar ("0 %" without count).
  QString CountPercentText() const;

  // ---- Used by the begin routines --------------------------------------------
  void OpenLevel(QWidget *owner, const QString &caption, const QString &message, int maximum,
                 bool cancelEnabled, bool compact, bool bigMessage = false);
  void OpenCount(const QString &countCaption, int count, bool endStepsCount, bool lock);

 private:
  bool takeCancel();
  void refresh();
  void processMessages();
  bool confirmCancel();

  std::vector<Level> levels_;
  std::unique_ptr<TProgressView> view_;
  QString caption_;         // shown
  QString captionText_;     // remembered; a nested begin changes only this
  QString countCaption_;
  QElapsedTimer sinceMessages_;
  bool cancelRequest_ = false;
  bool cancelled_ = false;
  bool cancelEnabled_ = true;
  bool noMaximum_ = false;
  bool busy_ = false;
  bool secondBarActive_ = false;
  bool endStepsCount_ = false;
  bool mainBarHidden_ = false;
  int countMax_ = 0;
  int countPosition_ = 0;
};

// The global dialog; null while no level is open.
extern TfrmProgressDlg *frmProgressDlg;

// Opens a level (maximum 0: none known yet, the bar waits for the first
// step). Null while progressLocked is set.
TfrmProgressDlg *BeginProgress(QWidget *owner, const QString &caption, const QString &message,
                               int maximum, bool cancelEnabled);
// Opens a level counted in the second bar; with lock, sets progressLocked
// and hides the main bar. Always answers the dialog.
TfrmProgressDlg *BeginProgressCount(QWidget *owner, const QString &countCaption,
                                    const QString &message, int count, bool cancelEnabled,
                                    bool endStepsCount = true, bool lock = false);
// Opens a level without a bar. Null while progressLocked is set.
TfrmProgressDlg *BeginProgressMessage(QWidget *owner, const QString &caption,
                                      const QString &message, bool bigMessage = false);
