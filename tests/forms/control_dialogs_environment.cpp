// The suites that show controls on forms run with the forms' dialogs
// installed for the controls and the lookup runs, as the program's start-up
// installs them.
#include <gtest/gtest.h>

#include "forms/control_dialogs.h"

namespace {

class ControlDialogsEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { installControlDialogs(); }
};

const ::testing::Environment *const environment =
    ::testing::AddGlobalTestEnvironment(new ControlDialogsEnvironment);

}  // namespace
