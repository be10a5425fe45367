// Shared helpers of the control tests: a global context with parameters,
// captured internal warnings and a form-like window to hold controls.
#pragma once

#include <gtest/gtest.h>

#include <QDialog>
#include <QStringList>

#include "foundation/context.h"
#include "foundation/context_storer.h"
#include "foundation/global_params.h"
#include "foundation/internal_warning.h"
#include "tests/warning_lines.h"

inline void PrintTo(const QString &text, std::ostream *out) { *out << '"' << text.toStdString() << '"'; }


class ControlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CreateNmqContext(&storer);
    initGloVars();
    form.setObjectName(QStringLiteral("frmTest"));
    form.resize(400, 300);
  }
  void setGlo(const char *name, int value) { nmqContext()->SetGloParamInt(QString::fromLatin1(name), value); }

  TnmqContextStorer storer;
  WarningLines warnings;
  QDialog form;
};
