// Internal warnings of the text routines: the installed sink receives them,
// and without one they go to standard error.
#include "foundation/internal_warning.h"

#include <QObject>
#include <gtest/gtest.h>

#include "foundation/string_routines.h"
#include "foundation/token_routines.h"
#include "platform/string_list.h"

namespace {

// Records each line and its force flag in arrival order.
class RecordingSink : public TInternalWarningSink {
 public:
  void InternalWarning(const QString &line, bool force) override {
    lines << line;
    forced << force;
  }
  QStringList lines;
  QList<bool> forced;
};

// Installs a sink for one test and puts back whatever was installed before.
class SinkGuard {
 public:
  // setInternalWarningSink returns the sink it replaces, and that sink is restored on destruction.
  // Copying is deleted so that the restore happens only once.
  explicit SinkGuard(TInternalWarningSink *sink) : previous_(setInternalWarningSink(sink)) {}
  ~SinkGuard() { setInternalWarningSink(previous_); }
  SinkGuard(const SinkGuard &) = delete;
  SinkGuard &operator=(const SinkGuard &) = delete;

 private:
  TInternalWarningSink *previous_;
};

TEST(InternalWarning, TextRoutinesWarnThroughTheInstalledSink) {
  RecordingSink sink;
  SinkGuard guard(&sink);
  TStringList list;
  // A field separator of two characters gives -1 and an empty text delimiter gives -2, and each
  // sends one warning.
  EXPECT_EQ(getTokenEx(list, QStringLiteral("a;b"), QStringLiteral(";;"), QStringLiteral("'"), false), -1);
  EXPECT_EQ(getTokenEx(list, QStringLiteral("a;b"), QStringLiteral(";"), QString(), false), -2);
  int row = 0, col = 0;
  // Offset 3 is beyond the length 2 of "ab", so the warning carries the offset and the text.
  strOffsetToRowCol(QStringLiteral("ab"), 3, row, col);
  QObject form;
  form.setObjectName(QStringLiteral("frm"));
  // The force flag is passed through unchanged, and the object name "frm" takes the second
  // component place.
  LogInternalWarning(QStringLiteral("laut"), nullptr, &form, true);

  // Two blanks separate the (absent) component paths.
  EXPECT_EQ(sink.lines,
            QStringList({QStringLiteral("Import : getTokenEx - einstelligen Feld-Trenner erwartet  "),
                         QStringLiteral("Import : getTokenEx - einstelligen Text-Trenner erwartet  "),
                         QStringLiteral("strOffsetToRowCol: Offset groesser als Stringlaenge: 3\r\nab  "),
                         QStringLiteral("laut  frm")}));
  EXPECT_EQ(sink.forced, QList<bool>({false, false, false, true}));
}

TEST(InternalWarning, DefaultSinkWritesToStandardError) {
  RecordingSink sink;
  SinkGuard guard(&sink);
  // Setting null returns the current sink and leaves no sink installed, so warnings go to standard
  // error. The guard still restores the sink afterwards.
  EXPECT_EQ(setInternalWarningSink(nullptr), &sink);
  QObject component;
  component.setObjectName(QStringLiteral("ds"));
  testing::internal::CaptureStderr();
  LogInternalWarning(QStringLiteral("Grüße"), &component);
  // The line is the prefix, the text, the component name and a final blank before the newline, and
  // the recording sink gets nothing.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "interne Warnung: Grüße ds \n");
  EXPECT_TRUE(sink.lines.isEmpty());
}

}  // namespace
