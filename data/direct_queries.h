// The queries of the direct modes: TnmqODACQuery on Oracle and
// TnmqMSSQLQuery on MS SQL Server, both datasets over driver statements.
#pragma once

#include "data/ado_statements.h"
#include "data/direct_dataset.h"
#include "data/smart_query.h"
#include "platform/dataset/driver_query.h"

// Writes each posted change of a query to its updating table at once, keyed
// by the table's key columns.
class TnmqWriteBackQuery : public TnmqSmartQuery {
  Q_OBJECT

 public:
  explicit TnmqWriteBackQuery(QObject *owner = nullptr) : TnmqSmartQuery(owner) {}

  bool WriteBack() const { return writeBack_; }
  void SetWriteBack(bool on) { writeBack_ = on; }

 protected:
  void DoBeforeEdit() override;
  void DoBeforePost() override;
  void DoBeforeDelete() override;

 private:
  QStringList KeysOrRaise();
  void Run(const QString &sql, const std::vector<Variant> &values);
  std::vector<Variant> KeyValues(const QStringList &keys) const;

  bool writeBack_ = false;
  std::vector<Variant> editKey_;
};

class TnmqODACQuery : public TnmqWriteBackQuery, public InmqDirectDataSet {
  Q_OBJECT

 public:
  explicit TnmqODACQuery(QObject *owner = nullptr) : TnmqWriteBackQuery(owner) {}

  void initDefaults() override;
  void setMode(quint8 mode) override;
  void setSQL(const QString &sql, bool updatable) override;
  void setParam(int index, const Variant &value) override;
  void fetch() override;
  void logInfo() override {}

  // The query's options as the modes set them.
  bool QueryRecCount() const { return queryRecCount_; }
  bool FetchAll() const { return fetchAll_; }
  void SetFetchAll(bool on) { fetchAll_ = on; }
  bool LocalUpdate() const { return localUpdate_; }
  bool RequiredFields() const { return requiredFields_; }
  bool DefaultValues() const { return defaultValues_; }
  bool ExtendedFieldsInfo() const { return extendedFieldsInfo_; }
  bool UpdateAllFields() const { return updateAllFields_; }
  bool Prepared() const { return prepared_; }
  void Prepare() { prepared_ = true; }

 private:
  bool queryRecCount_ = false;
  bool fetchAll_ = false;
  bool localUpdate_ = false;
  bool requiredFields_ = true;
  bool defaultValues_ = true;
  bool extendedFieldsInfo_ = true;
  bool updateAllFields_ = true;
  bool prepared_ = false;
};

// The name of a cursor type as the adjustment warning gives it.
QString cursorTypeName(int type);

class TnmqMSSQLQuery : public TnmqWriteBackQuery, public InmqDirectDataSet {
  Q_OBJECT

 public:
  explicit TnmqMSSQLQuery(QObject *owner = nullptr) : TnmqWriteBackQuery(owner) {}

  void initDefaults() override;
  void setMode(quint8 mode) override;
  void setSQL(const QString &sql, bool updatable) override;
  void setParam(int index, const Variant &value) override;
  void fetch() override;
  void logInfo() override;

  TCursorType CursorType() const { return cursorType_; }
  void SetCursorType(TCursorType type) { cursorType_ = type; }
  TCursorLocation CursorLocation() const { return cursorLocation_; }
  void SetCursorLocation(TCursorLocation location) { cursorLocation_ = location; }
  bool EnableBCD() const { return enableBCD_; }
  bool Prepared() const { return prepared_; }

  // Tables keyed by their name as on Oracle; any other from the server's
  // information schema.
  QStringList KeyFieldNames(const QString &table) override;

 protected:
  void StatementExecuted(const DbStatement &statement) override;

 private:
  TCursorType cursorType_ = ctOpenForwardOnly;
  TCursorLocation cursorLocation_ = clUseClient;
  bool enableBCD_ = true;
  bool prepared_ = false;
};
