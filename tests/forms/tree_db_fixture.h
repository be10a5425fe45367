// The tree list over a table of the embedded engine: six rows with an
// orphan, shown in two columns, the tree on screen (offscreen).
#pragma once

#include <QStringList>

#include "controls/db_tree_list.h"
#include "controls/tree_models.h"
#include "data/client_dataset.h"
#include "data/data_request.h"
#include "data/datasource.h"
#include "foundation/message_output.h"
#include "platform/dataset/dataset.h"
#include "platform/dataset/field.h"
#include "tests/forms/forms_db_fixture.h"

// 1 Alpha (3 Gamma (5 Epsilon), 4 Delta), 2 Beta, 6 Orphan under a missing 99.
inline const QString kTreeSchema = QStringLiteral(
    "create table TRT (SID integer primary key, TV_OWN integer, NAME varchar2(20), TV_LVL integer, TV_HC integer, "
    "TV_POS integer, TV_CODE varchar2(20), TV_IMG integer, DELETED integer default 0, BEZ varchar2(40));\r\n"
    "insert into TRT (SID, TV_OWN, NAME, TV_LVL, TV_HC, TV_POS, TV_CODE, TV_IMG) values (1, -1, 'Alpha', 9, 9, 9, 'x', 1);\r\n"
    "insert into TRT (SID, TV_OWN, NAME, TV_LVL, TV_HC, TV_POS, TV_CODE, TV_IMG) values (2, -1, 'Beta', 9, 9, 9, 'x', 1);\r\n"
    "insert into TRT (SID, TV_OWN, NAME, TV_LVL, TV_HC, TV_POS, TV_CODE, TV_IMG) values (3, 1, 'Gamma', 9, 9, 9, 'x', 1);\r\n"
    "insert into TRT (SID, TV_OWN, NAME, TV_LVL, TV_HC, TV_POS, TV_CODE, TV_IMG) values (4, 1, 'Delta', 9, 9, 9, 'x', 1);\r\n"
    "insert into TRT (SID, TV_OWN, NAME, TV_LVL, TV_HC, TV_POS, TV_CODE, TV_IMG) values (5, 3, 'Epsilon', 9, 9, 9, 'x', 1);\r\n"
    "insert into TRT (SID, TV_OWN, NAME, TV_LVL, TV_HC, TV_POS, TV_CODE, TV_IMG) values (6, 99, 'Orphan', 9, 9, 9, 'x', 1);\r\n");

// Counts the searches for a row, so that a test sees whether an operation
// finds its rows without them.
class CountingClientDataSet : public TnmqClientDataSet {
 public:
  bool Locate(const QString &keyFields, const TKeyValues &keyValues, TLocateOptions options) override {
    ++locates;
    return TnmqClientDataSet::Locate(keyFields, keyValues, options);
  }
  int locates = 0;
};

class TreeDb : public FormsDbTest {
 protected:
  void SetUp() override {
    FormsDbTest::SetUp();
    CreateWinIO();
    openDatabase(kTreeSchema);
    ds.SetDataSet(&cds);
    ds.nmqStandardFieldParams()->Enabled = false;
    cds.SetRemoteServer(connection.get());
    // New rows take the next key, as the number range would give it.
    cds.OnNewRecord = [](TDataSet *d) { d->FieldByName(QStringLiteral("SID"))->SetAsInteger(nextSid++); };
    ASSERT_EQ(data_request(connection.get(), &ds, QStringLiteral("select * from TRT order by SID")), 0);
    tree = new TnmqDBTreeList;
    tree->setObjectName(QStringLiteral("tvTrt"));
    tree->AddColumn(QStringLiteral("NAME"), QStringLiteral("Name"));
    tree->AddColumn(QStringLiteral("TV_CODE"), QStringLiteral("Code"));
    tree->SetDatasource(&ds);
    tree->resize(300, 200);
    tree->show();
  }
  void TearDown() override {
    delete tree;
    FreeWinIO();
    FormsDbTest::TearDown();
  }
  QString nodeName(int node) const {
    return tree->Model()->IndexOf(node).data().toString();
  }
  QStringList depthFirstNames() const {
    QStringList list;
    for (int n : tree->Model()->Forest().DepthFirst()) list << nodeName(n);
    return list;
  }
  int nodeOf(int sid) const { return tree->Model()->Forest().FindKey(QString::number(sid)); }

  static inline int nextSid = 100;
  CountingClientDataSet cds;
  TnmqDatasource ds;
  TnmqDBTreeList *tree = nullptr;
};

