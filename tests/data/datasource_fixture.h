// A datasource over an in-memory client dataset, with global parameters,
// a pinned clock, scripted message boxes and captured internal warnings.
#pragma once

#include <gtest/gtest.h>

#include <QStringList>

#include "data/client_dataset.h"
#include "data/datasource.h"
#include "foundation/context.h"
#include "foundation/context_storer.h"
#include "foundation/global_params.h"
#include "foundation/internal_warning.h"
#include "platform/clock.h"
#include "platform/dataset/dataset.h"
#include "platform/ui_service.h"

// Provides a test base in which a datasource works over an in-memory client dataset, with a
// context whose GloUserSID is 5 and GloMandantSID is 3, a pinned clock, scripted message boxes and
// a warning capture that trims each line. Tests call create to define columns and rows before
// using the datasource. boxTexts collects the texts of the message boxes shown so far, and PrintTo
// lets gtest print QString values in quotes.
inline void PrintTo(const QString &text, std::ostream *out) { *out << '"' << text.toStdString() << '"'; }

struct WarningCapture : TInternalWarningSink {
  WarningCapture() : before(setInternalWarningSink(this)) {}
  ~WarningCapture() override { setInternalWarningSink(before); }
  // Lines are trimmed, so assertions compare them without leading or trailing blanks.
  void InternalWarning(const QString &line, bool) override { lines.append(line.trimmed()); }
  TInternalWarningSink *before;
  QStringList lines;
};

class DatasourceTest : public ::testing::Test {
 protected:
  // The context has to exist before the global variables are initialised and the parameters set;
  // the dataset is attached to the datasource last.
  void SetUp() override {
    CreateNmqContext(&storer);
    initGloVars();
    nmqContext()->SetGloParamStr(QStringLiteral("GloUserSID"), QStringLiteral("5"));
    nmqContext()->SetGloParamStr(QStringLiteral("GloMandantSID"), QStringLiteral("3"));
    ds.setObjectName(QStringLiteral("dsT"));
    cds->setObjectName(QStringLiteral("cdsT"));
    ds.SetDataSet(cds);
  }

  // Opens the dataset with the columns "NAME:type;..." (s string, i integer,
  // d date-time) and the rows, all saved.
  void create(const QString &columns, const QList<QStringList> &rows = {}) {
    // Clearing the definitions first lets a test call create again on the same dataset with other
    // columns.
    ClearFieldDefs(cds);
    for (const QString &column : columns.split(u';')) {
      const QString name = column.section(u':', 0, 0);
      // Any type letter other than s or i becomes date-time, and only strings get a size (40).
      const QChar type = column.section(u':', 1, 1).at(0);
      AddFieldDef(cds, type == u's' ? ftString : type == u'i' ? ftInteger : ftDateTime, name,
                  type == u's' ? 40 : 0);
    }
    CreateMemDataSet(cds);
    for (const QStringList &row : rows) {
      cds->Append();
      for (int i = 0; i < row.size(); ++i) {
        // A null string leaves the cell NULL; values go by column position, so a row may be
        // shorter than the column list.
        if (!row[i].isNull()) cds->Fields()[i]->SetAsString(row[i]);
      }
      cds->Post();
    }
    // Merging the change log makes the rows count as saved, so only later edits show up as
    // changes.
    cds->MergeChangeLog();
    cds->First();
  }

  QStringList boxTexts() {
    QStringList texts;
    for (const auto &record : ui->records()) texts << record.message.text;
    return texts;
  }

  TnmqContextStorer storer;
  // Members are built in declaration order, so the clock exists before ScopedClock installs it,
  // and ds exists before cds is created with ds as its parent.
  PinnedClock clock{EncodeDate(2024, 3, 7) + EncodeTime(14, 5, 9, 0), 1000};
  ScopedClock scopedClock{clock};
  ScriptedUiGuard ui;
  WarningCapture warnings;
  TnmqDatasource ds;
  TnmqClientDataSet *cds = new TnmqClientDataSet(&ds);
};
