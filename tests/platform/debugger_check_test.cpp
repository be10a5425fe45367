// The debugger test: reading the tracer entry, and the installable check.
#include <gtest/gtest.h>

#include "platform/debugger_check.h"

namespace {

// A nonzero TracerPid means traced, while zero or a missing entry does not. Spaces instead of a
// tab are accepted, but a longer key such as XTracerPid does not count.
TEST(DebuggerCheckTest, TracerEntryOfTheStatusText) {
  const struct {
    const char *status;
    bool traced;
  } cases[] = {
      {"Name:\tx\nState:\tR (running)\nTracerPid:\t0\nUid:\t0\n", false},
      {"Name:\tx\nTracerPid:\t4711\nUid:\t0\n", true},
      {"TracerPid:  12", true},
      {"Name:\tx\nUid:\t0\n", false},
      {"", false},
      {"XTracerPid:\t5\n", false},
  };
  for (const auto &c : cases) EXPECT_EQ(statusNamesTracer(c.status), c.traced) << c.status;
}

// Installed checks nest: the inner check answers until its scope ends, then the outer one answers
// again. Leaving both scopes restores the check that was current before.
TEST(DebuggerCheckTest, InstalledCheckAnswersUntilRemoved) {
  const DebuggerCheck *before = &currentDebuggerCheck();
  const FixedDebuggerCheck yes(true), no(false);
  {
    ScopedDebuggerCheck outer(yes);
    EXPECT_TRUE(debuggerAttached());
    {
      ScopedDebuggerCheck inner(no);
      EXPECT_FALSE(debuggerAttached());
    }
    EXPECT_TRUE(debuggerAttached());
  }
  EXPECT_EQ(&currentDebuggerCheck(), before);
  // The check returned here is installed again at the end, so later tests start from the same
  // state.
  const DebuggerCheck *previous = installDebuggerCheck(nullptr);  // the system's own
  EXPECT_NE(&currentDebuggerCheck(), &yes);
  EXPECT_NE(&currentDebuggerCheck(), &no);
  installDebuggerCheck(previous);
}

}  // namespace
