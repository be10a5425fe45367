// The profile factory of the context storer, and the closed profile it
// makes until the database profiles install their own factory.
#include "foundation/context_profile.h"

namespace {

// A profile with no storage: it never opens, so reads give their defaults
// and the storer refuses settings reads and parameter writes.
class ClosedProfile : public InmqContextProfile {
 public:
  void SetConnection(QObject *) override {}
  void SetUserSID(int) override {}
  bool Open() override { return false; }
  void Close(bool) override {}
  bool Active() const override { return false; }
  QString ReadString(const QString &, const QString &, const QString &, const QString &def) override {
    return def;
  }
  int ReadInteger(const QString &, const QString &, const QString &, int def) override { return def; }
  bool ReadBool(const QString &, const QString &, const QString &, bool def) override { return def; }
  void WriteString(const QString &, const QString &, const QString &, const QString &) override {}
  void WriteInteger(const QString &, const QString &, const QString &, int) override {}
  void WriteBool(const QString &, const QString &, const QString &, bool) override {}
};

ContextProfileFactory &installedFactory() {
  static ContextProfileFactory factory;
  return factory;
}

}  // namespace

ContextProfileFactory setContextProfileFactory(ContextProfileFactory factory) {
  ContextProfileFactory previous = std::move(installedFactory());
  installedFactory() = std::move(factory);
  return previous;
}

std::unique_ptr<InmqContextProfile> createContextProfile(const QString &dataField,
                                                         const QString &versionField,
                                                         InmqContextProfile *master,
                                                         bool masterOverrides) {
  if (installedFactory()) return installedFactory()(dataField, versionField, master, masterOverrides);
  return std::make_unique<ClosedProfile>();
}
