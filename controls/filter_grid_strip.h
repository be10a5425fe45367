// TnmqFilterGridStrip: the row above a list that holds its filter grid and,
// at the right, a spacer as wide as a vertical scroll bar. The strip builds
// both on a host panel, makes the grid the filter grid of a master (a
// TnmqDBGrid or a TnmqDBTreeList, see filter_grid.h) and keeps them in step:
// a column width changed in the master or in the filter grid aligns the
// other, the spacer shows exactly while the master shows its vertical
// scroll bar (so the columns stay over the master's columns), and the grid
// fits its height to its rows. The selection dialog and the text-block
// window use it.
//
// The strip may be bound again to another master (a dialog that shows
// either a grid or a tree list); binding lets go of the previous master
// first.
#pragma once

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>

class QHeaderView;
class QWidget;
class TnmqDBGrid;
class TnmqDatasource;
class TnmqPanel;

class TnmqFilterGridStrip : public QObject {
  Q_OBJECT

 public:
  // Builds, in a row on host, the filter grid named gridName and the
  // spacer panel named spacerName right of it; both are host's children.
  // host is a panel of its own for the strip, placed by its owner above
  // the master: the grid gives it its height (FitHeightToRows). When host
  // has no layout a horizontal box without margins is made; a horizontal
  // box it has gets the two widgets appended. filterDatasource is the
  // filter grid's datasource and must hold a TnmqClientDataSet; without
  // one the grid gets its own. The strip is a child of host. Nothing is
  // bound yet and the spacer is hidden.
  TnmqFilterGridStrip(QWidget *host, const QString &gridName, const QString &spacerName,
                      TnmqDatasource *filterDatasource = nullptr);
  ~TnmqFilterGridStrip() override;

  TnmqDBGrid *Grid() const;
  TnmqPanel *Spacer() const;
  // The bound master, nullptr when none is bound (or it is gone).
  QWidget *Master() const { return master_; }

  // Makes the grid the filter grid of master over masterDatasource
  // (InitAsFilterGrid), lets go of a previous master first, aligns the
  // columns and the spacer and fits the height. Answers InitAsFilterGrid's
  // code; on a failure (logged there as internal warning) nothing is bound.
  int Bind(QWidget *master, TnmqDatasource *masterDatasource);
  // Lets go of the master: its link to the filter grid goes, and the
  // conditions of the filter rows (the master datasource's filter items of
  // kind 5) are removed and the filter applied, so no condition outlives
  // the strip's rows. Nothing happens when nothing is bound. An owner that
  // frees the master or its datasource before the host calls it first.
  void Unbind();

  // Whether the bound master shows its vertical scroll bar.
  bool MasterShowsVScrollBar() const;
  // The spacer takes the width of a vertical scroll bar and is shown
  // exactly while the master shows one; the grid fits its height. Runs by
  // itself when a scroll bar of master or grid appears or goes and when the
  // master is resized; owners call it after their own layout changes.
  void UpdateSpacer();
  // Copies the master's columns to the filter grid (source is the master)
  // or the filter grid's to the master (source is the grid). Runs by itself
  // when a column of either changes its width.
  void SyncColumnsFrom(QWidget *source);

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  QHeaderView *masterHeader() const;
  QWidget *masterVScrollBar() const;

  QPointer<TnmqDBGrid> grid_;
  QPointer<TnmqPanel> spacer_;
  QPointer<QWidget> master_;
  QPointer<TnmqDatasource> masterDatasource_;
  QList<QMetaObject::Connection> masterLinks_;
  bool syncing_ = false;  // a copy of columns does not echo back
};
