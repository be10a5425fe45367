// The grid options dialog.
#include "forms/grid_options_dialog.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QTreeView>
#include <QMenu>
#include <QVBoxLayout>

#include "controls/db_grid.h"
#include "controls/db_tree_list.h"
#include "controls/edit_repository.h"
#include "controls/grid_actions.h"
#include "controls/grid_column.h"
#include "controls/page_control.h"
#include "data/client_dataset.h"
#include "data/datasource.h"
#include "foundation/internal_warning.h"
#include "foundation/message_output.h"
#include "foundation/string_routines.h"
#include "platform/ui/control_align.h"
#include "platform/dataset/dataset.h"
#include "platform/ui_service.h"

namespace {

// Shown by Call_OptionsDialog when it gets neither a grid nor a tree.
const QString kInvalidCall = QStringLiteral("Ungueltiger Aufruf Call_OptionsDialog : Tree und Grid sind nil");

// The page is parented to the page control and added as a tab with a UTF-8 caption. The returned
// widget is where the caller puts the page's layout.
QWidget *newPage(TnmqPageControl *pages, const char *name, const char *caption) {
  auto *page = new QWidget(pages);
  page->setObjectName(QString::fromLatin1(name));
  pages->addTab(page, QString::fromUtf8(caption));
  return page;
}

}  // namespace

// Construction order matters. The datasource, table and popup must exist before buildColumnGrid,
// which binds the grid to them, runs last.
TfrmGridOptions::TfrmGridOptions(QWidget *owner) : TfrmnmqStdDialog(owner) {
  setObjectName(QStringLiteral("frmGridOptions"));
  setWindowTitle(QStringLiteral("Eigenschaften"));
  PageControl1 = new TnmqPageControl(panelMain);
  PageControl1->setObjectName(QStringLiteral("PageControl1"));
  setAlign(PageControl1, alClient);
  QWidget *columnsPage = newPage(PageControl1, "tsTabellenSpalten", "Tabellen-Spalten");
  newPage(PageControl1, "tsEinzelneSpalten", "einzelne Spalten");
  // Index 1 is the second page added ("einzelne Spalten"), which stays hidden.
  PageControl1->setTabVisible(1, false);

  cdsCols = new TnmqClientDataSet(this);
  cdsCols->setObjectName(QStringLiteral("cdsCols"));
  dsCols = new TnmqDatasource(this);
  dsCols->setObjectName(QStringLiteral("dsCols"));
  dsCols->SetDataSet(cdsCols);

  gSpaltenOptionen = new TnmqDBGrid(columnsPage);
  gSpaltenOptionen->setObjectName(QStringLiteral("gSpaltenOptionen"));
  chkAutoWidth_New = new QCheckBox(QStringLiteral("Spalten im Fenster ausrichten ........................."),
                                   columnsPage);
  chkAutoWidth_New->setObjectName(QStringLiteral("chkAutoWidth_New"));
  auto *layout = new QVBoxLayout(columnsPage);
  layout->addWidget(gSpaltenOptionen, 1);
  layout->addWidget(chkAutoWidth_New);

  actDefaultCaptions = new TnmqAction(this, {}, 0, nmqActionList1, [this](TnmqAction *) { actDefaultCaptionsExecute(); },
                                      -1, QString(),
                                      QStringLiteral("passt die Standard-Spaltentitel an, indem der erste Buchstabe "
                                                     "gross und alle weiteren klein geschrieben werden"),
                                      QStringLiteral("Spaltentitel anpassen"), QStringLiteral("actDefaultCaptions"));
  popupGridOptions = new QMenu(this);
  popupGridOptions->setObjectName(QStringLiteral("popupGridOptions"));
  popupGridOptions->addAction(actDefaultCaptions);
  // Ok first posts the column grid's pending edit.
  disconnect(btnOk, nullptr, actOk, nullptr);
  actOk->OnExecute = [this](TnmqAction *) { actOKExecute(); };
  connect(btnOk, &QPushButton::clicked, actOk, &QAction::trigger);
  buildColumnGrid();
}

TfrmGridOptions::~TfrmGridOptions() = default;

// The memory table is rebuilt empty on each call, so a dialog filled twice holds only the rows of
// the second call. Its fields are: running number (the grid key), field name, caption, column
// type, width, and visible as 0 or 1.
void TfrmGridOptions::defineColumnTable() {
  ClearFieldDefs(cdsCols);
  AddFieldDef(cdsCols, ftInteger, QStringLiteral("lfdnr"), 0);
  AddFieldDef(cdsCols, ftString, QStringLiteral("FELDNAME"), 32);
  AddFieldDef(cdsCols, ftString, QStringLiteral("bez"), 128);
  AddFieldDef(cdsCols, ftString, QStringLiteral("SPALTENTYP"), 32);
  AddFieldDef(cdsCols, ftInteger, QStringLiteral("width"), 0);
  AddFieldDef(cdsCols, ftInteger, QStringLiteral("visible"), 0);
  CreateMemDataSet(cdsCols);
}

// Number and field name are read-only, the column type is hidden, and caption, width and
// visibility can be edited; visibility uses a check-box editor.
void TfrmGridOptions::buildColumnGrid() {
  defineColumnTable();
  TnmqDBGrid *grid = gSpaltenOptionen;
  grid->GridActions()->SetPopupMenu(popupGridOptions);
  grid->SetDatasource(dsCols);
  grid->SetKeyField(QStringLiteral("lfdnr"));
  grid->BeginUpdate();
  TnmqGridColumn *number = grid->AddColumn(QStringLiteral("lfdnr"), QStringLiteral("Nr."), 29);
  number->SetEditing(false);
  number->SetHeaderAlignment(Qt::AlignRight);
  grid->AddColumn(QStringLiteral("FELDNAME"), QStringLiteral("Feldname"), 100)->SetEditing(false);
  grid->AddColumn(QStringLiteral("bez"), QStringLiteral("Bezeichnung"), 93);
  TnmqGridColumn *kind = grid->AddColumn(QStringLiteral("SPALTENTYP"), QStringLiteral("Spaltentyp"), 117);
  kind->SetVisible(false);
  kind->SetEditing(false);
  grid->AddColumn(QStringLiteral("width"), QStringLiteral("Breite"), 78)->SetHeaderAlignment(Qt::AlignRight);
  TnmqGridColumn *visible = grid->AddColumn(QStringLiteral("visible"), QStringLiteral("sichtbar"), 61);
  visible->SetRepositoryItem(new TnmqEditRepositoryItem(cekCheckBox, this, QStringLiteral("cbiVisible")));
  visible->SetHeaderAlignment(Qt::AlignHCenter);
  grid->EndUpdate();
  grid->SetnmqGridModus(nmqEditGrid);
  grid->Loaded();
  // Set again after loading (without nmqGroupActive) so they reach the view.
  grid->SetnmqGridOptions(TNmqGridOptions{nmqCanInsert, nmqCanModify, nmqCanDelete, nmqImmediateAutoEditable,
                                          nmqImmediateAutoEditActive});
}

// lfdnr counts from 1, so column index 0 becomes row 1. Visible is stored as 1 or 0, and each row
// is posted at once.
void TfrmGridOptions::appendColumnRow(int index, const QString &field, const QString &caption, int width,
                                      bool visible) {
  dsCols->append();
  dsCols->asInteger(QStringLiteral("lfdnr"), index + 1);
  dsCols->asString(QStringLiteral("FELDNAME"), field);
  dsCols->asString(QStringLiteral("bez"), caption);
  dsCols->asInteger(QStringLiteral("width"), width);
  dsCols->asInteger(QStringLiteral("visible"), visible ? 1 : 0, true);
  dsCols->post();
}

// Reads from the first row to the end in table order and leaves the cursor at eof. A row counts as
// visible only when its value is exactly 1.
std::vector<TfrmGridOptions::ColumnRow> TfrmGridOptions::columnRows() {
  std::vector<ColumnRow> rows;
  for (dsCols->first(); !dsCols->eof(); dsCols->next())
    rows.push_back({dsCols->asString(QStringLiteral("bez")), dsCols->AsInteger(QStringLiteral("width")),
                    dsCols->AsInteger(QStringLiteral("visible")) == 1});
  return rows;
}

// Row i+1 describes column i. The cursor goes back to the first row, and the check box mirrors
// nmqFitColumnsInGridActive.
void TfrmGridOptions::GridToDialog(TnmqDBGrid *grid) {
  defineColumnTable();
  for (int i = 0; i < grid->ColumnCount(); ++i) {
    TnmqGridColumn *column = grid->Columns(i);
    appendColumnRow(i, column->FieldName(), column->Caption(), column->Width(), column->Visible());
  }
  dsCols->first();
  chkAutoWidth_New->setChecked(grid->nmqGridOptions().Contains(nmqFitColumnsInGridActive));
}

void TfrmGridOptions::DialogToGrid(TnmqDBGrid *grid) {
  const std::vector<ColumnRow> rows = columnRows();
  // Only indexes that both the rows and the grid have are written. For example, 5 rows over a
  // 4-column grid set columns 0 to 3 and ignore the fifth row.
  for (int i = 0; i < int(rows.size()) && i < grid->ColumnCount(); ++i) {
    TnmqGridColumn *column = grid->Columns(i);
    column->SetCaption(rows[size_t(i)].caption);
    column->SetWidth(rows[size_t(i)].width);
    column->SetVisible(rows[size_t(i)].visible);
  }
  // The other grid options are kept; only the fit flag follows the check box.
  TNmqGridOptions options = grid->nmqGridOptions();
  if (chkAutoWidth_New->isChecked()) options.Include(nmqFitColumnsInGridActive);
  else options.Exclude(nmqFitColumnsInGridActive);
  grid->SetnmqGridOptions(options);
}

// Width and visibility come from the header sections of the tree's view, and section i is taken as
// column i.
void TfrmGridOptions::TreeToDialog(TnmqDBTreeList *tree) {
  defineColumnTable();
  const QHeaderView *header = tree->View()->header();
  for (int i = 0; i < tree->ColumnCount(); ++i)
    appendColumnRow(i, tree->ColumnFieldName(i), tree->ColumnCaption(i), header->sectionSize(i),
                    !header->isSectionHidden(i));
  dsCols->first();
}

void TfrmGridOptions::dialog_to_TreeOptions(TnmqDBTreeList *tree) {
  QHeaderView *header = tree->View()->header();
  const std::vector<ColumnRow> rows = columnRows();
  // Unlike the grid path, each row beyond the tree's columns logs a warning and is skipped.
  for (int i = 0; i < int(rows.size()); ++i) {
    if (i >= tree->ColumnCount()) {
      LogInternalWarning(QStringLiteral("dialog_to_TreeOptions : ungueltiger Spaltenindex : ") + QString::number(i),
                         this);
      continue;
    }
    tree->SetColumnCaption(i, rows[size_t(i)].caption);
    header->resizeSection(i, rows[size_t(i)].width);
    header->setSectionHidden(i, !rows[size_t(i)].visible);
  }
}

void TfrmGridOptions::actDefaultCaptionsExecute() {
  const TnmqRowsWalk walk(dsCols);
  // A row is changed only when its caption is empty or equals its field name. The caption then
  // becomes capitalizeWords of the field name, and the row is posted.
  for (dsCols->first(); !dsCols->eof(); dsCols->next()) {
    const QString field = dsCols->asString(QStringLiteral("FELDNAME"));
    if (!dsCols->isEmptyField(QStringLiteral("BEZ")) && dsCols->asString(QStringLiteral("BEZ")) != field) continue;
    dsCols->asString(QStringLiteral("BEZ"), capitalizeWords(field));
    dsCols->post();
  }
}

void TfrmGridOptions::actOKExecute() { actOkExecute(); }

// The grid takes precedence: when both are given, only the grid is filled and written back.
int Call_OptionsDialog(QWidget *owner, TnmqDBGrid *grid, TnmqDBTreeList *tree) {
  TfrmGridOptions dialog(owner);
  if (grid) dialog.GridToDialog(grid);
  else if (tree) dialog.TreeToDialog(tree);
  else showError(kInvalidCall);
  // Any result other than Ok returns 0 without writing anything. The dialog lives on the stack, so
  // it is destroyed on every return.
  if (uiService().execDialog(dialog) != mrOk) return 0;
  if (grid) dialog.DialogToGrid(grid);
  else if (tree) dialog.dialog_to_TreeOptions(tree);
  else {
    showError(kInvalidCall);
    return 0;
  }
  return 1;
}

int ShowGridOptions(QWidget *owner, TnmqDBGrid *grid) { return Call_OptionsDialog(owner, grid, nullptr); }

int ShowTreeOptions(QWidget *owner, TnmqDBTreeList *tree) { return Call_OptionsDialog(owner, nullptr, tree); }
