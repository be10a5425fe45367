// The edit data sources' names, and the exception barrier reporting
// through the framework's report.
#include "forms/edit_datasources.h"

#include "forms/exception_reporting.h"
#include "platform/exception_barrier.h"
#include "platform/exceptions.h"
#include "tests/forms/forms_fixture.h"

namespace {

// The first two Add calls name items EditDataSource0 and EditDataSource1. After the first item is
// renamed to EditDataSource2, the third Add is expected to produce EditDataSource22, which is not
// the name the renamed item now holds.
TEST(EditDatasources, NewItemsGetUniqueNamesAndADuplicateNameIsRefused) {
  TnmqEditDatasources items(QStringLiteral("frmX.EditDataSources"));
  TnmqEditDsItem *first = items.Add();
  TnmqEditDsItem *second = items.Add();
  EXPECT_EQ(first->Name(), "EditDataSource0");
  EXPECT_EQ(second->Name(), "EditDataSource1");
  first->SetName(QStringLiteral("EditDataSource2"));
  EXPECT_EQ(items.Add()->Name(), "EditDataSource22");
  try {
    // A name already held by another item in the same collection is refused with an Exception. Its
    // message starts with the item's class name and quotes the refused name.
    second->SetName(QStringLiteral("EditDataSource2"));
    ADD_FAILURE() << "no exception";
  } catch (const Exception &e) {
    EXPECT_EQ(e.Message(), "TnmqEditDsItem: Der Name 'EditDataSource2' existiert bereits");
  }
  // The refused rename leaves the old name in place, and NamePath joins the collection's path and
  // the item's name with dots.
  EXPECT_EQ(second->NamePath(), "frmX.EditDataSources.EditDataSource1");
  second->SetName(QString());
  // With an empty name, the expected display text is the class name without its leading T,
  // followed by the item's index in brackets.
  EXPECT_EQ(second->DisplayName(), "nmqEditDsItem[1]");
}

TEST_F(FormsTest, AnExceptionLeavingAHandlerIsReportedAndAnAbortIsNot) {
  installFormExceptionReporter();
  // deliverGuarded catches an exception that leaves the handler, so the test keeps running. An
  // EConvertError is passed on to the installed reporter.
  deliverGuarded([]() -> bool { throw EConvertError(QStringLiteral("kein Datum")); });
  // An EAbort also leaves the handler but is expected to produce no box.
  deliverGuarded([]() -> bool { throw EAbort(QStringLiteral("still")); });
  // The reporter is uninstalled before the asserts, so a failed assert cannot leave it installed
  // for later tests.
  setExceptionReporter(nullptr);
  ASSERT_EQ(boxes().size(), 1);
  EXPECT_TRUE(boxes().first().contains(QStringLiteral("EConvertError")));
  EXPECT_TRUE(boxes().first().contains(QStringLiteral("kein Datum")));
}

}  // namespace
