// The seams through which the data layer reaches the framework's dialogs,
// set once for the whole suite as the program sets them at start-up.
#include <gtest/gtest.h>

#include "data/connect_with_login.h"
#include "data/reconcile_error.h"
#include "forms/login_dialogs.h"
#include "forms/reconcile_dialog.h"

namespace {

class FormSeams : public ::testing::Environment {
 public:
  void SetUp() override {
    installLoginDialog();
    installReconcileDialog();
  }
  void TearDown() override {
    setLoginDialogProc({});
    setReconcileDialogProc({});
  }
};

[[maybe_unused]] ::testing::Environment *const formSeams = ::testing::AddGlobalTestEnvironment(new FormSeams);

}  // namespace
