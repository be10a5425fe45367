// Macro services answering from a script, recording what they were asked:
// temporary datasources whose requests answer rows given per statement,
// look-ups answering from maps, and a field source.
#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include "foundation/macro_services.h"
#include "platform/exceptions.h"
#include "platform/string_list.h"

class ScriptedMacroServices : public TMacroServices {
 public:
  using Row = QMap<QString, QString>;
  struct Request {
    QString sql, params, name;
  };

  // Rows answered for a statement; a statement without rows answers none.
  QMap<QString, QList<Row>> rowsFor;
  // A field read of this value raises an exception (a failing row).
  QString failingValue;
  // "table|keyValues|resultFields" -> value, for dbLookup and CacheLookup.
  QMap<QString, QString> lookups;
  QMap<QString, QString> cacheLookups;
  // "sql|field" -> value.
  QMap<QString, QString> lookupValues;
  // Fields of the datasource handed to the expansion.
  QMap<QString, QString> fields;
  bool oracleConnection = false;

  QList<Request> requests;
  QStringList lookupCalls;
  QStringList pluginCalls;
  int datasetsCreated = 0;
  int standardFiltersUsed = 0;

  class Dataset : public TMacroDataset {
   public:
    explicit Dataset(ScriptedMacroServices &owner) : owner_(owner) {}
    void UseStandardFilters() override { ++owner_.standardFiltersUsed; }
    int data_request(const QString &sql, const QString &params, const QString &name) override {
      owner_.requests.append({sql, params, name});
      rows_ = owner_.rowsFor.value(sql);
      current_ = 0;
      return 0;
    }
    bool Eof() const override { return current_ >= rows_.size(); }
    void Next() override { ++current_; }
    QString asString(const QString &field) const override {
      const QString value = rows_.value(current_).value(field.toLower());
      if (!owner_.failingValue.isEmpty() && value == owner_.failingValue)
        throw Exception(QStringLiteral("Lesefehler"));
      return value;
    }

   private:
    ScriptedMacroServices &owner_;
    QList<Row> rows_;
    int current_ = 0;
  };

  std::unique_ptr<TMacroDataset> CreateRemoteDataset() override {
    ++datasetsCreated;
    return std::make_unique<Dataset>(*this);
  }
  QString dbLookup(TnmqCustomConnection *, const QString &table, const QString &, const QString &keyValues,
                   const QString &, const QString &resultFields, const QString &) override {
    const QString key = table + "|" + keyValues + "|" + resultFields;
    lookupCalls.append(key);
    return lookups.value(key);
  }
  QString CacheLookup(const QString &table, const QString &, const QString &keyValues, const QString &,
                      const QString &resultFields, const QString &) override {
    return cacheLookups.value(table + "|" + keyValues + "|" + resultFields);
  }
  QString LookupValue(const QString &sql, const QString &field) override {
    return lookupValues.value(sql + "|" + field);
  }
  QString asString(TnmqDatasource *, const QString &field) override { return fields.value(field); }
  bool ExecPlugin(TStringList &params, bool batch) override {
    pluginCalls.append(params.toQStringList().join(QLatin1Char('|')) + (batch ? " batch" : ""));
    return true;
  }
  // Oracle's markers, as the data layer resolves them for an Oracle connection.
  QString ApplyDialectMarkers(const QString &sql) override {
    return QString(sql)
        .replace(QStringLiteral("::ora::"), QString())
        .replace(QStringLiteral("::sql::"), QStringLiteral("--"));
  }
  bool isOracleConnection(const TnmqCustomConnection *) override { return oracleConnection; }
};

// Installs scripted services for the lifetime of the guard.
class ScriptedMacroServicesGuard {
 public:
  ScriptedMacroServicesGuard() {
    auto services = std::make_unique<ScriptedMacroServices>();
    services_ = services.get();
    previous_ = installMacroServices(std::move(services));
  }
  ~ScriptedMacroServicesGuard() { installMacroServices(std::move(previous_)); }
  ScriptedMacroServicesGuard(const ScriptedMacroServicesGuard &) = delete;
  ScriptedMacroServicesGuard &operator=(const ScriptedMacroServicesGuard &) = delete;
  ScriptedMacroServices *operator->() { return services_; }
  ScriptedMacroServices &services() { return *services_; }

 private:
  ScriptedMacroServices *services_;
  std::unique_ptr<TMacroServices> previous_;
};
