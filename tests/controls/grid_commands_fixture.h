// A grid on a form over the table LISTE of the embedded engine (ID, NAME,
// LFDNR, DELETED; five rows with running numbers 1 to 5), with global
// parameters, scripted message boxes, the message output and captured
// internal warnings.
#pragma once

#include <QDialog>
#include <QMenu>

#include "../data/embedded_p0.h"
#include "tests/box_texts.h"
#include "controls/db_grid.h"
#include "controls/grid_actions.h"
#include "controls/grid_column.h"
#include "controls_fixture.h"
#include "data/client_dataset.h"
#include "data/datasource.h"
#include "foundation/message_output.h"
#include "platform/dataset/field.h"
#include "platform/ui_service.h"

class GridCommandsTest : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    CreateWinIO();
    db.exec(QStringLiteral("create table LISTE (ID varchar(10) primary key, NAME varchar(20), LFDNR integer, "
                           "DELETED integer)"));
    const char *const names[] = {"Erna", "Dora", "Carl", "Bert", "Anna"};
    for (int i = 0; i < 5; ++i)
      db.exec(QStringLiteral("insert into LISTE values ('%1', '%2', %3, 0)")
                  .arg(QString::number(i + 1), QString::fromLatin1(names[i]), QString::number(i + 1)));
    ds.setObjectName(QStringLiteral("dsListe"));
    cds->setObjectName(QStringLiteral("cdsListe"));
    ds.SetDataSet(cds);
    TnmqStandardFieldParams *params = ds.nmqStandardFieldParams();
    params->HasFieldLfdNr = true;
    params->LfdNrActive = true;
    params->FieldNameLfdNr = QStringLiteral("LFDNR");
    db.open(*cds, QStringLiteral("select * from LISTE order by LFDNR"));
  }
  void TearDown() override {
    delete grid;
    FreeWinIO();
    takeLastExceptionMessage();
  }

  // A grid "gTest" with the columns NAME and, unless left out, LFDNR,
  // sorted ascending by the running number, loaded.
  TnmqDBGrid *makeGrid(TNmqGridOptions options, TnmqToolbarOptions toolbar = {}, bool lfdNrColumn = true,
                       QMenu *formMenu = nullptr, const char *name = "gTest") {
    auto *g = new TnmqDBGrid(&form);
    g->setObjectName(QString::fromLatin1(name));
    g->setGeometry(40, 10, 300, 200);
    g->nmqToolbarOptions = toolbar;
    if (formMenu) g->GridActions()->SetPopupMenu(formMenu);
    g->SetDatasource(&ds);
    g->SetKeyField(QStringLiteral("ID"));
    g->AddColumn(QStringLiteral("NAME"), QStringLiteral("Name"));
    if (lfdNrColumn) g->AddColumn(QStringLiteral("LFDNR"), QStringLiteral("Nr"));
    g->SetnmqGridOptions(options + TNmqGridOptions{nmqLoadAllRecords});
    g->Loaded();
    if (lfdNrColumn) g->SetSortOrderByField(QStringLiteral("LFDNR"), soAscending, false);
    g->GotoFirst();
    return g;
  }

  // NAME and LFDNR of every row in the grid's order; the first row keeps
  // the focus.
  QString rows() {
    QStringList out;
    grid->GotoFirst();
    for (int i = 0; i < grid->Count(); ++i) {
      out << ds.asString(QStringLiteral("NAME")) + ds.asString(QStringLiteral("LFDNR"));
      grid->GotoNext();
    }
    grid->GotoFirst();
    return out.join(u' ');
  }

  QAction *action(const char *name) { return grid->GridActions()->Action(QString::fromLatin1(name)); }

  QStringList boxTexts() { return ::boxTexts(ui.ui()); }

  ScriptedUiGuard ui;
  EmbeddedP0 db;
  TnmqDatasource ds;
  TnmqClientDataSet *cds = new TnmqClientDataSet(&ds);
  TnmqDBGrid *grid = nullptr;
};
