// TnmqSplitter, a splitter bar docked between aligned siblings (align
// stand-in of platform/control_align.h) that resizes the control beside it
// and keeps that size: restored when it gets its settings (an ini file, a
// profile or two events), saved when it is destroyed. In the ini file the
// section is the form's name and the key the splitter's name; the file
// name "#" switches the keeping off.
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

#include "controls/control_interfaces.h"
#include "platform/ui/control_align.h"

class TnmqCustomProfile;

class TnmqSplitter : public QWidget, public TnmqIniControl {
  Q_OBJECT

 public:
  using TProfileReadEvent = std::function<int(const QString &chapter, const QString &ident, int def)>;
  using TProfileWriteEvent = std::function<void(const QString &chapter, const QString &ident, int value)>;

  // Width and height 5, the button-shadow colour, docked left.
  explicit TnmqSplitter(QWidget *parent = nullptr);
  // Saves the position; a failure is reported (ReportException), never
  // passed on, since an exception must not leave a destructor.
  ~TnmqSplitter() override;

  TAlign Align() const { return alignOf(this); }
  void SetAlign(TAlign align);
  int MinSize = 30;

  QString IniFileName() const override { return iniFileName_; }
  // Restores the position at once.
  void SetIniFileName(const QString &name) override;
  TnmqCustomProfile *Profile() const;
  // Restores the position when a profile is given.
  void SetProfile(TnmqCustomProfile *profile);
  QString ProfileModule;
  QString ProfileChapter;
  TProfileReadEvent OnProfileRead;
  TProfileWriteEvent OnProfileWrite;

  // Silently does nothing without a form, with "#" or a missing ini file,
  // without any store, or without a sized control.
  virtual void RestorePosition();
  // Writes the larger of MinSize and the last size to every store. Raises
  // what the ini file or the profile raise on a failed write.
  virtual void SavePosition();
  // The size read from the stores, in the order ini file, OnProfileRead,
  // profile; def where none has it.
  virtual int ReadValue(int def);
  virtual void WriteValue(int value);

  // The control the splitter resizes: the first visible, enabled sibling
  // containing the point just outside the aligned side; null when none.
  QWidget *SizedControl() const;
  int LastSize() const { return lastSize_; }

 protected:
  void mousePressEvent(QMouseEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;

 private:
  bool vertical() const;
  bool keepingOff() const;
  bool hasStore() const;
  int sizeOf(const QWidget *control) const;
  void setSizeOf(QWidget *control, int size);
  // Mouse positions in the parent's coordinates, since the bar moves.
  int dragDistance(const QPoint &parentPos) const;

  QString iniFileName_;
  QPointer<TnmqCustomProfile> profile_;
  QString section_;
  int lastSize_ = 0;
  QPointer<QWidget> dragged_;
  QPoint dragStart_;
  int dragStartSize_ = 0;
};
