// TnmqDBLogger: the run protocol's table logger, which appends every entry
// as a row of KVD_D91 through a datasource; and TnmqExProtokoll, the
// protocol that attaches one.
//
// Row of an entry: ID the entry's identifier, TV_OWN its parent, TV_POS its
// position, TV_LVL the depth, CODE, BEZ the text, BEM the remark, MLEVEL
// the level, REF_CODE / REF_CODE0 the innermost / outermost section,
// REF_LFDNR the rows written since Open, PROT_STEP, CLASSNAME and NAME of
// the sender (when given), INFO_1..4, COUNT_1..4, INS_DATE and UPD_DATE now.
#pragma once

#include <QPointer>

#include "foundation/run_protocol.h"

class TnmqCustomConnection;
class TnmqDatasource;

class TnmqDBLogger : public TnmqCustomLogger {
 public:
  // Neither is owned. saveThreshold: rows are saved when this many changes
  // are pending; a negative value saves after every row.
  TnmqDBLogger(TnmqCustomConnection *server, TnmqDatasource *datasource, int saveThreshold);

  // Opens the datasource on an empty KVD_D91 result for appending: in a
  // direct data mode by setSQL and open, otherwise by a data request. A
  // failure shows "Fehler beim Oeffnen der Protokoll-Tabelle" and raises it.
  void Open() override;
  void Close() override { Save(); }
  // Appends and posts the row, then saves when due. A closed datasource
  // only warns.
  void Log(const TnmqProtEntry &entry) override;
  // Saves whatever is pending; a failed save only warns.
  void Save() override { save(true); }

  int RunningNumber() const { return runningNumber_; }

 private:
  bool datasourceOpen() const;
  bool openTable();
  void fillRow(const TnmqProtEntry &entry);
  void save(bool force);

  QPointer<TnmqCustomConnection> server_;
  QPointer<TnmqDatasource> datasource_;
  int saveThreshold_;
  int runningNumber_ = 0;
};

class TnmqExProtokoll : public TnmqProtokoll {
 public:
  // Registers a TnmqDBLogger on them under the name "DB".
  void AddDBLogger(TnmqCustomConnection *connection, TnmqDatasource *datasource, int saveThreshold);
};
