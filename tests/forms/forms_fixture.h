// Shared set-up of the form tests: the global context with parameters,
// scripted boxes and dialogs, and the form opening's process state reset
// after each test.
#pragma once

#include <gtest/gtest.h>

#include <QStringList>

#include "forms/form_opening.h"
#include "tests/box_texts.h"
#include "foundation/context.h"
#include "foundation/context_profile.h"
#include "foundation/context_storer.h"
#include "foundation/global_params.h"
#include "platform/ui/screen_focus.h"
#include "platform/ui_service.h"

// Lets gtest print QString values as quoted text; it is inline because several test files include
// this header.
inline void PrintTo(const QString &text, std::ostream *out) { *out << '"' << text.toStdString() << '"'; }

// A user parameter profile in memory, open from the login on.
class MemoryParamProfile : public InmqContextProfile {
 public:
  void SetConnection(QObject *) override {}
  void SetUserSID(int) override {}
  // Open always succeeds and marks the profile active, returning the value just assigned.
  bool Open() override { return active = true; }
  void Close(bool) override { active = false; }
  bool Active() const override { return active; }
  // All reads and writes go through key, so section, item and entry are joined and upper-cased,
  // and lookups ignore case.
  QString ReadString(const QString &s, const QString &i, const QString &e, const QString &def) override {
    return values.value(key(s, i, e), def);
  }
  int ReadInteger(const QString &s, const QString &i, const QString &e, int def) override {
    // A stored text that is not a number reads as 0, because QString::toInt gives 0 on failure.
    return values.contains(key(s, i, e)) ? values[key(s, i, e)].toInt() : def;
  }
  bool ReadBool(const QString &s, const QString &i, const QString &e, bool def) override {
    // Bools are stored as "1" or "0"; only "1" reads as true, and any other stored text reads as
    // false.
    return values.contains(key(s, i, e)) ? values[key(s, i, e)] == QLatin1String("1") : def;
  }
  void WriteString(const QString &s, const QString &i, const QString &e, const QString &v) override {
    values[key(s, i, e)] = v;
  }
  void WriteInteger(const QString &s, const QString &i, const QString &e, int v) override {
    values[key(s, i, e)] = QString::number(v);
  }
  void WriteBool(const QString &s, const QString &i, const QString &e, bool v) override {
    values[key(s, i, e)] = v ? QStringLiteral("1") : QStringLiteral("0");
  }
  static QString key(const QString &s, const QString &i, const QString &e) { return (s + i + e).toUpper(); }
  bool active = false;
  QMap<QString, QString> values;
};

// Storers made while it lives get memory profiles.
struct MemoryProfiles {
  // Installs a factory that gives each storer a fresh, empty memory profile, and keeps the
  // previous factory to put back on destruction.
  MemoryProfiles()
      : before(setContextProfileFactory([](const QString &, const QString &, InmqContextProfile *, bool) {
          return std::make_unique<MemoryParamProfile>();
        })) {}
  ~MemoryProfiles() { setContextProfileFactory(before); }
  ContextProfileFactory before;
};

class FormsTest : public ::testing::Test {
 protected:
  // The user profiles are opened on the storer after the context and the global variables exist.
  void SetUp() override {
    CreateNmqContext(&storer);
    initGloVars();
    storer.OpenUserProfiles(1, 1);
  }
  // Frees the form cache and clears the screen focus hook, so that neither carries over from one
  // test to the next.
  void TearDown() override {
    FreeFormCache();
    setScreenFocus({});
  }
  void setGlo(const char *name, const QString &value) { nmqContext()->SetGloParamStr(QString::fromLatin1(name), value); }
  void setGloBool(const char *name, bool value) { nmqContext()->SetGloParamBool(QString::fromLatin1(name), value); }
  // The texts of the message boxes the scripted UI was asked to show, in order.
  QStringList boxes() { return ::boxTexts(ui.ui()); }

  // Declared before storer, so the memory factory is installed before storer is constructed and
  // removed only after storer is destroyed.
  MemoryProfiles profiles;
  TnmqContextStorer storer;
  ScriptedUiGuard ui;
};
