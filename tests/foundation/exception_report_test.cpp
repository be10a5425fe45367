// Reports of caught exceptions, component paths, internal warnings and
// errors, debug lines and the wait cursor.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QWidget>

#include "foundation/ui/debug_window.h"
#include "foundation/message_output.h"
#include "platform/exceptions.h"
#include "platform/local_message.h"
#include "platform/ui_service.h"
#include "sql_log_viewer_stub.h"

namespace {

// Q_OBJECT gives this subclass its own meta-object class name, which the report prints in place of
// QLineEdit. It is why the generated .moc file is included at the end.
class TnmqDBEdit : public QLineEdit {
  Q_OBJECT
};

class ReportTest : public ::testing::Test {
 protected:
  // Each test opens the WinIO object and closes it again. TearDown also drops the debug window and
  // takes any stored exception message, so the next test starts with none.
  void SetUp() override { CreateWinIO(); }
  void TearDown() override {
    FreeWinIO();
    FreeDebugWindow();
    takeLastExceptionMessage();
  }
  // Collects the message boxes the routines would show, readable through records(), and can queue
  // answers for questions.
  ScriptedUiGuard ui;
};

// The report line is the exception class, then " in " with the control's class and ": " and its
// name, then " from " and the place when that is given, then CRLF and the message. For the plain
// QObject only its class appears.
TEST_F(ReportTest, ReportTextNamesClassControlPlaceAndMessage) {
  QWidget form;
  form.setObjectName(QStringLiteral("frmMain"));
  TnmqDBEdit edit;
  edit.setParent(&form);
  edit.setObjectName(QStringLiteral("edName"));
  QObject plain;
  plain.setObjectName(QStringLiteral("obj"));
  const EConvertError e(QStringLiteral("'x' ist kein gültiger Integerwert"));
  struct Case {
    const QObject *control;
    const char *where;
    const char *expected;
  };
  const Case cases[] = {
      {&edit, "readIni()", "EConvertError in TnmqDBEdit : edName from readIni()\r\n'x' ist kein gültiger Integerwert"},
      {nullptr, "", "EConvertError\r\n'x' ist kein gültiger Integerwert"},
      {&plain, "", "EConvertError in QObject\r\n'x' ist kein gültiger Integerwert"},
      {nullptr, "here", "EConvertError from here\r\n'x' ist kein gültiger Integerwert"},
  };
  for (const Case &c : cases) {
    ui->clear();
    ReportException(e, c.control, QString::fromUtf8(c.where));
    ASSERT_EQ(ui->records().size(), 1);
    EXPECT_EQ(ui->records()[0].message.text, QString::fromUtf8(c.expected));
    EXPECT_EQ(ui->records()[0].message.kind, mtError);
    // The stored message can be taken once: the second take is empty.
    EXPECT_EQ(takeLastExceptionMessage(), e.Message());
    EXPECT_EQ(takeLastExceptionMessage(), QString());
  }
}

// With the last argument true, an EAbort is stored and thrown again without showing a box.
// Catching it as EAbort shows the rethrown exception keeps its class and is not reduced to
// Exception.
TEST_F(ReportTest, AbortIsNeverShownButStoredAndReraisedWithItsClass) {
  try {
    try {
      throw EAbort(QStringLiteral("still"));
    } catch (const Exception &e) {
      ReportException(e, nullptr, QStringLiteral("x"), QString(), true);
    }
    FAIL() << "not re-raised";
  } catch (const EAbort &e) {
    EXPECT_EQ(e.Message(), QStringLiteral("still"));
  }
  EXPECT_TRUE(ui->records().isEmpty());
  EXPECT_EQ(takeLastExceptionMessage(), QStringLiteral("still"));
}

// The first call only shows its text. With the flag it also throws an Exception whose message has
// the "InternalError : " prefix, and that call adds two records; the last is the exception report
// with place InternalError.
TEST_F(ReportTest, LogInternalErrorShowsTwoBoxesAndRaises) {
  LogInternalError(QStringLiteral("leer"));
  ASSERT_EQ(ui->records().size(), 1);
  EXPECT_EQ(ui->records()[0].message.text, QStringLiteral("leer"));
  try {
    LogInternalError(QStringLiteral("voll"), true);
    FAIL() << "no exception";
  } catch (const Exception &e) {
    EXPECT_EQ(e.Message(), QStringLiteral("InternalError : voll"));
  }
  ASSERT_EQ(ui->records().size(), 3);
  EXPECT_EQ(ui->records()[2].message.text,
            QStringLiteral("Exception from InternalError\r\nInternalError : voll"));
}

// ComponentPath joins the object names from the application down through the parents with dots. An
// unnamed parent leaves an empty part, hence the double dot. An object without a parent gives only
// its own name, without the application. The application's name is shared process state, so it is
// saved and restored.
TEST(ComponentPathTest, OwnersAreJoinedWithDots) {
  const QString appName = qApp->objectName();
  qApp->setObjectName(QStringLiteral("Application"));
  QWidget form;
  form.setObjectName(QStringLiteral("frmMain"));
  QWidget panel(&form);  // an owner without a name contributes an empty part
  QLineEdit edit(&panel);
  edit.setObjectName(QStringLiteral("edName"));
  QObject loose;
  loose.setObjectName(QStringLiteral("loose"));
  EXPECT_EQ(ComponentPath(&edit), QStringLiteral("Application.frmMain..edName"));
  EXPECT_EQ(ComponentPath(&form), QStringLiteral("Application.frmMain"));
  EXPECT_EQ(ComponentPath(&loose), QStringLiteral("loose"));
  EXPECT_EQ(ComponentPath(nullptr), QString());
  qApp->setObjectName(appName);
}

// Without force the warning is sent only to the SQL log viewer, as local message kind 1 with
// "interne Warnung: ", the text, a blank, the component path and a blank. No debug window opens
// and no box is shown.
TEST_F(ReportTest, InternalWarningWithoutForceGoesToTheSqlLogViewerOnly) {
  LogInternalWarning(QStringLiteral("weg"));  // no viewer: lost, quietly
  QWidget form;
  form.setObjectName(QStringLiteral("frm"));
  ViewerStub viewer;
  LogInternalWarning(QStringLiteral("Achtung"), &form, nullptr, false);
  const QByteArray expected =
      localMessageBytes(1, QStringLiteral("interne Warnung: Achtung ") + ComponentPath(&form) +
                               QLatin1Char(' '));
  EXPECT_TRUE(viewer.received(expected));
  EXPECT_EQ(debugWindow(), nullptr);
  EXPECT_TRUE(ui->records().isEmpty());
}

// setInternalWarningSink returns the sink it replaces. Returning messageOutputWarningSink shows
// that CreateWinIO left it installed even after FreeWinIO. The closing CreateWinIO gives TearDown
// an object to free.
TEST_F(ReportTest, CreateWinIOInstallsTheSinkForTheRestOfTheProcess) {
  FreeWinIO();
  setInternalWarningSink(nullptr);
  CreateWinIO();
  FreeWinIO();  // warnings after the global object still reach the viewer
  EXPECT_EQ(setInternalWarningSink(&messageOutputWarningSink()), &messageOutputWarningSink());
  CreateWinIO();
}

// A forced warning opens the debug window and appends the text followed by two blanks.
TEST_F(ReportTest, ForcedInternalWarningGoesToTheDebugWindow) {
  LogInternalWarning(QStringLiteral("Achtung"), nullptr, nullptr, true);
  ASSERT_NE(debugWindow(), nullptr);
  EXPECT_EQ(debugWindow()->Memo1->toPlainText(), QStringLiteral("Achtung  "));
}

// LogDebugLine writes nothing unless ShowDebugInfos is set on the WinIO object; then the line
// reads as component name, colon, blank and text.
TEST_F(ReportTest, DebugLinesOnlyWithShowDebugInfos) {
  QObject component;
  component.setObjectName(QStringLiteral("ds"));
  LogDebugLine(QStringLiteral("still"), &component);
  EXPECT_EQ(debugWindow(), nullptr);
  nmqWinIO()->ShowDebugInfos = true;
  LogDebugLine(QStringLiteral("laut"), &component);
  ASSERT_NE(debugWindow(), nullptr);
  EXPECT_EQ(debugWindow()->Memo1->toPlainText(), QStringLiteral("ds: laut"));
}

// hourGlassOn counts nested calls and returns the cursor in effect before the call. The hour glass
// stays until every On has its Off, and surplus Offs leave the count at zero. A directly set
// crSQLWait is not overwritten by nested pairs. hourGlassReset returns the cursor it replaces and
// restores crDefault.
TEST(WaitCursorTest, NestedPairsAndTheSqlWaitCursor) {
  hourGlassReset();
  EXPECT_EQ(hourGlassOn(), crDefault);
  EXPECT_EQ(hourGlassOn(), crHourGlass);
  EXPECT_EQ(hourGlassOff(), crHourGlass);
  EXPECT_EQ(screenCursor(), crHourGlass);
  hourGlassOff();
  EXPECT_EQ(screenCursor(), crDefault);
  hourGlassOff();  // below zero stays at zero
  EXPECT_EQ(screenCursor(), crDefault);

  setScreenCursor(crSQLWait);
  hourGlassOn();
  EXPECT_EQ(screenCursor(), crSQLWait);
  hourGlassOff();
  EXPECT_EQ(screenCursor(), crSQLWait);
  EXPECT_EQ(arrowCursor(), crArrow);
  EXPECT_EQ(hourGlassReset(), crArrow);
  EXPECT_EQ(screenCursor(), crDefault);
}

// While THourGlassSuspended lives, On and Off calls are dropped, not deferred: otherwise the Off
// made inside the suspension would have cleared the outer hour glass before the outer object
// ended. After the second suspension the dropped On leaves no count, so the next Off keeps
// crDefault.
TEST(WaitCursorTest, ASuspendedWaitCursorKeepsItsStateUntilResumed) {
  hourGlassReset();
  {
    THourGlass outer;
    {
      THourGlassSuspended batch;
      hourGlassOff();  // no change while suspended
      EXPECT_EQ(screenCursor(), crHourGlass);
      { THourGlass step; }
      EXPECT_EQ(screenCursor(), crHourGlass);
    }
    EXPECT_EQ(screenCursor(), crHourGlass);
  }
  EXPECT_EQ(screenCursor(), crDefault);
  {
    THourGlassSuspended batch;
    hourGlassOn();
    EXPECT_EQ(screenCursor(), crDefault);
  }
  hourGlassOff();
  EXPECT_EQ(screenCursor(), crDefault);
}

}  // namespace

#include "exception_report_test.moc"
