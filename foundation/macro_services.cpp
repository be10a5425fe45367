// The installed macro services and the answers of a process without a
// database.
#include "foundation/macro_services.h"

namespace {

// The answers macroServices gives while nothing is installed: no datasource, empty texts, markers
// unchanged, no plug-in run.
class NoDatabaseServices : public TMacroServices {
 public:
  std::unique_ptr<TMacroDataset> CreateRemoteDataset() override { return nullptr; }
  QString dbLookup(TnmqCustomConnection *, const QString &, const QString &, const QString &, const QString &,
                   const QString &, const QString &) override {
    return {};
  }
  QString CacheLookup(const QString &, const QString &, const QString &, const QString &, const QString &,
                      const QString &) override {
    return {};
  }
  QString LookupValue(const QString &, const QString &) override { return {}; }
  QString asString(TnmqDatasource *, const QString &) override { return {}; }
  bool ExecPlugin(TStringList &, bool) override { return false; }
  QString ApplyDialectMarkers(const QString &sql) override { return sql; }
  bool isOracleConnection(const TnmqCustomConnection *) override { return false; }
};

// A function-local static, so the slot exists on first use whatever the order of static
// initialisation.
std::unique_ptr<TMacroServices> &installed() {
  static std::unique_ptr<TMacroServices> services;
  return services;
}

}  // namespace

TMacroServices &macroServices() {
  // The fallback lives for the whole program and is answered only while the slot is empty.
  static NoDatabaseServices noDatabase;
  return installed() ? *installed() : static_cast<TMacroServices &>(noDatabase);
}

std::unique_ptr<TMacroServices> installMacroServices(std::unique_ptr<TMacroServices> services) {
  // The old services are moved out before the new ones go in; installing null empties the slot,
  // and macroServices falls back to the default.
  std::unique_ptr<TMacroServices> previous = std::move(installed());
  installed() = std::move(services);
  return previous;
}
