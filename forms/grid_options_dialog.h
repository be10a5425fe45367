// TfrmGridOptions, the options dialog of grids ("Eigenschaften"): the
// columns of a grid as rows of an in-memory table (caption, width,
// visibility) and the fit-to-width switch, written back only when the
// user confirms. The dialog stores nothing itself.
#pragma once

#include "forms/std_dialog.h"

class QCheckBox;
class QMenu;
class TnmqClientDataSet;
class TnmqDBGrid;
class TnmqDatasource;
class TnmqPageControl;

class TfrmGridOptions : public TfrmnmqStdDialog {
  Q_OBJECT

 public:
  explicit TfrmGridOptions(QWidget *owner = nullptr);
  ~TfrmGridOptions() override;

  // One row per column of the grid, in column order.
  void GridToDialog(TnmqDBGrid *grid);
  // Row n sets column n: caption, width, visibility; then the fit switch.
  void DialogToGrid(TnmqDBGrid *grid);
  // "Spaltentitel anpassen": captions that are empty or equal to their
  // field name become the field name with every word capitalised.
  void actDefaultCaptionsExecute();
  // The standard Ok handling (a pending cell edit is posted), then Ok.
  void actOKExecute();

  TnmqPageControl *PageControl1;
  TnmqDBGrid *gSpaltenOptionen;
  TnmqDatasource *dsCols;
  TnmqClientDataSet *cdsCols;
  QCheckBox *chkAutoWidth_New;
  TnmqAction *actDefaultCaptions;
  QMenu *popupGridOptions;

 private:
  void defineColumnTable();
  void buildColumnGrid();
};

// The dialog over grid (tree lists come with the tree list): 1 when the
// user confirmed and the settings were written back, else 0. Without a
// grid the error box "Ungueltiger Aufruf Call_OptionsDialog : Tree und
// Grid sind nil" (twice when the dialog is confirmed).
int Call_OptionsDialog(QWidget *owner, TnmqDBGrid *grid);
int ShowGridOptions(QWidget *owner, TnmqDBGrid *grid);
