// TDataMacroServices: the macro services seam served by the data layer.
#include "data/data_macro_services.h"

#include "data/custom_connection.h"
#include "data/data_request.h"
#include "data/dataset_lookup_routines.h"
#include "data/datasource.h"
#include "data/db_utils.h"
#include "data/default_connection.h"
#include "data/odac_connection.h"
#include "data/plugin_call.h"
#include "data/sql_dialect.h"
#include "data/sql_protocol.h"
#include "data/temp_datasource.h"
#include "foundation/macro_services.h"
#include "platform/dataset/dataset.h"
#include "platform/dataset/field.h"

namespace {

// A temporary datasource pair on provider "p0", freed with the object.
class TDataMacroDataset : public TMacroDataset {
 public:
  // Keeps the connection for data_request and builds the temporary datasource on that same
  // connection.
  explicit TDataMacroDataset(TnmqCustomConnection *connection) : connection_(connection), datasource_(connection) {}

  // Switches the standard field parameters on with the FB and ZB filters active and the MD filter
  // off, and hides deleted and inactive rows, before a request is sent.
  void UseStandardFilters() override {
    TnmqStandardFieldParams *p = datasource_->nmqStandardFieldParams();
    p->Enabled = true;
    p->FBFilterActive = true;
    p->ZBFilterActive = true;
    p->MDFilterActive = false;
    p->SetShowDeleted(false);
    p->SetShowInactive(false);
  }

  // requestName becomes the request's comment and params the ";"-separated value text. reopen is
  // always true, so every call sends the statement again, even when it equals the one already
  // open.
  int data_request(const QString &sql, const QString &params, const QString &requestName) override {
    return ::data_request(connection_, datasource_.get(), sql, requestName, params, true);
  }

  // A missing or closed dataset counts as the end, so a loop over a failed request stops at once.
  bool Eof() const override { return !dataSet() || !dataSet()->Active() || dataSet()->Eof(); }
  void Next() override {
    if (dataSet()) dataSet()->Next();
  }
  // Empty text when the dataset is closed or has no field of that name.
  QString asString(const QString &field) const override {
    const TField *f = dataSet() && dataSet()->Active() ? dataSet()->FindField(field) : nullptr;
    return f ? f->AsString() : QString();
  }

 private:
  TDataSet *dataSet() const { return datasource_->DataSet(); }

  TnmqCustomConnection *connection_;
  TempDatasource datasource_;
};

class TDataMacroServices : public TMacroServices {
 public:
  // Null when no default connection is set, so callers must test the result.
  std::unique_ptr<TMacroDataset> CreateRemoteDataset() override {
    TnmqCustomConnection *connection = DefaultConnection();
    if (!connection) return nullptr;
    return std::make_unique<TDataMacroDataset>(connection);
  }

  // A null connection falls back to the default connection; with neither, the answer is empty text
  // without a look-up.
  QString dbLookup(TnmqCustomConnection *connection, const QString &table, const QString &skz,
                   const QString &keyValues, const QString &keyFields, const QString &resultFields,
                   const QString &separator) override {
    if (!connection) connection = DefaultConnection();
    if (!connection) return {};
    return ::dbLookup(connection, table, skz, keyValues, keyFields, resultFields, separator);
  }

  // DefaultConnection() is handed on as it is, even when none is set.
  QString CacheLookup(const QString &table, const QString &skz, const QString &keyValues,
                      const QString &keyFields, const QString &resultFields, const QString &separator) override {
    return ::CacheLookup(DefaultConnection(), table, skz, keyValues, keyFields, resultFields, separator);
  }

  QString LookupValue(const QString &sql, const QString &field) override {
    return LookupValueStr(DefaultConnection(), sql, field);
  }

  QString asString(TnmqDatasource *datasource, const QString &field) override {
    return datasource ? datasource->asString(field) : QString();
  }

  bool ExecPlugin(TStringList &params, bool batch) override { return ::ExecPlugin(params, batch); }

  QString ApplyDialectMarkers(const QString &sql) override { return applyDefaultConnectionMarkers(sql); }

  // Decided by class, so true for TnmqODACConnection and its descendants, not by asking
  // IsOracle().
  bool isOracleConnection(const TnmqCustomConnection *connection) override {
    return qobject_cast<const TnmqODACConnection *>(connection) != nullptr;
  }
};

}  // namespace

// Installs the SQL protocol as well, so a single call sets up both.
void installDataMacroServices() {
  installMacroServices(std::make_unique<TDataMacroServices>());
  installSqlProtocol();
}
