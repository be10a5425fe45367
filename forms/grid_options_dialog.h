// TfrmGridOptions, the options dialog of grids and tree lists
// ("Eigenschaften"): the columns as rows of an in-memory table (caption,
// width, visibility) and, for a grid, the fit-to-width switch, written back
// only when the user confirms. The dialog stores nothing itself.
#pragma once

#include <vector>

#include "forms/std_dialog.h"

class QCheckBox;
class QMenu;
class TnmqClientDataSet;
class TnmqDBGrid;
class TnmqDBTreeList;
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
  // One row per column of the tree list; the fit switch stays as it is.
  void TreeToDialog(TnmqDBTreeList *tree);
  // Row n sets tree column n: caption, width, visibility; a row without a
  // column gives the internal warning "dialog_to_TreeOptions : ungueltiger
  // Spaltenindex : " and n.
  void dialog_to_TreeOptions(TnmqDBTreeList *tree);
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
  void appendColumnRow(int index, const QString &field, const QString &caption, int width, bool visible);
  // The rows from the first on: caption, width, visibility.
  struct ColumnRow {
    QString caption;
    int width;
    bool visible;
  };
  std::vector<ColumnRow> columnRows();
  void buildColumnGrid();
};

// The dialog over grid, else over tree: 1 when the user confirmed and the
// settings were written back, else 0. With neither the error box
// "Ungueltiger Aufruf Call_OptionsDialog : Tree und Grid sind nil" (twice
// when the dialog is confirmed).
int Call_OptionsDialog(QWidget *owner, TnmqDBGrid *grid, TnmqDBTreeList *tree = nullptr);
int ShowGridOptions(QWidget *owner, TnmqDBGrid *grid);
int ShowTreeOptions(QWidget *owner, TnmqDBTreeList *tree);
