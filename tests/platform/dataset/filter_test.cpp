// The client-side filter: the expressions the system writes, evaluated over
// the rows of the embedded engine, and the ones it must refuse.
#include "dataset_fixture.h"

#include "platform/dataset/filter_expression.h"

#include <QElapsedTimer>

namespace {

// One filter case: the expression, whether foCaseInsensitive is set, and the ids the view must
// show, in order.
struct FilterCase {
  const char *expression;
  bool caseInsensitive;
  QList<int> ids;
};

class Filter : public DataSetFixture, public ::testing::WithParamInterface<FilterCase> {};

TEST_P(Filter, ShowsTheMatchingRows) {
  TClientDataSet *cds = open();
  // The options are set before the text and before Filtered is switched on.
  if (GetParam().caseInsensitive) cds->SetFilterOptions({foCaseInsensitive});
  cds->SetFilter(QString::fromUtf8(GetParam().expression));
  cds->SetFiltered(true);
  EXPECT_EQ(ids(cds), GetParam().ids) << GetParam().expression;
  // RecordCount counts only the rows that pass the filter.
  EXPECT_EQ(cds->RecordCount(), GetParam().ids.size());
}

// Worked against the fixture rows: 'Köln' matches only row 1 unless case is ignored, when it also
// matches row 3's 'köln'; "betrag > -1" leaves out row 3 (NULL) and row 4 (-5); dates are written
// as dd.mm.yyyy, so only row 4 (2023-12-31) falls before 01.01.2024, and only row 2 (08:30) is on
// or after 01.02.2024 08:00.
INSTANTIATE_TEST_SUITE_P(
    Expressions, Filter,
    ::testing::Values(
        FilterCase{"ort = 'Köln'", false, {1}},
        FilterCase{"ort = 'Köln'", true, {1, 3}},
        FilterCase{"[ORT] <> 'Bonn'", false, {1, 3, 4}},
        FilterCase{"betrag > -1", false, {1, 2}},
        FilterCase{"betrag >= 10.5 or betrag < 0", false, {1, 2, 4}},
        FilterCase{"id IN (1, 3, 4) AND NOT (ort = 'Aachen')", false, {1, 3}},
        FilterCase{"id NOT IN (1, 3)", false, {2, 4}},
        FilterCase{"name LIKE 'Sch%'", false, {3, 4}},
        FilterCase{"name like 'M_ller'", false, {2}},
        FilterCase{"name like 'sch%'", true, {3, 4}},
        FilterCase{"name NOT LIKE '%z'", false, {1, 2, 3}},
        FilterCase{"betrag IS NULL", false, {3}},
        FilterCase{"seit is not null and seit < '01.01.2024'", false, {4}},
        FilterCase{"seit >= '01.02.2024 08:00'", false, {2}}),
    [](const auto &info) { return "Case" + std::to_string(info.index); });

// DELETED is not a column, so switching the filter on throws, Filtered stays false and all four
// rows stay visible.
TEST_F(DataSetFixture, FilterNamesAFieldThatDoesNotExist) {
  TClientDataSet *cds = open();
  cds->SetFilter(QStringLiteral(" (DELETED > -1) "));
  EXPECT_THROW(cds->SetFiltered(true), EDatabaseError);
  EXPECT_FALSE(cds->Filtered());
  EXPECT_EQ(cds->RecordCount(), 4);
}

TEST(FilterExpression, RefusesWhatItDoesNotKnow) {
  // Each of these must be refused, including the empty expression, unknown operators, functions
  // and a trailing semicolon.
  for (const char *bad : {"", "ort =", "ort = 'offen", "(ort = 'a'", "ort == 'a'", "ort", "ort = 'a' xor id = 1",
                          "id in ()", "id between 1 and 2", "ort = \"a\"", "id is 1", "upper(ort) = 'A'",
                          "id = 1;"}) {
    // Each expression gets its own try, so one that is accepted is reported and the loop goes on.
    try {
      FilterExpression::Parse(QString::fromLatin1(bad));
      ADD_FAILURE() << "accepted: " << bad;
    } catch (const EDatabaseError &e) {
      EXPECT_EQ(e.Message(), QStringLiteral("Illegal filter expression")) << bad;
    }
  }
}

// LIKE over values from outside: its time stays within the text's length
// times the pattern's, whatever "%" and "_" the pattern holds, and the
// characters of regular expressions are plain characters.
TEST(FilterExpression, LikeMatchesPlainlyAndInBoundedTime) {
  // Parses a one-column LIKE expression; the value getter ignores the column index and always
  // returns the given text.
  const auto likes = [](const QString &value, const QString &pattern, bool caseInsensitive = false) {
    const auto expression = FilterExpression::Parse(QStringLiteral("v LIKE '") + pattern + QLatin1Char('\''));
    return expression->Evaluate([&](int) { return FilterValue::OfText(value); }, caseInsensitive);
  };
  EXPECT_TRUE(likes(QStringLiteral("a.c"), QStringLiteral("a.c")));
  EXPECT_FALSE(likes(QStringLiteral("abc"), QStringLiteral("a.c")));
  // Regular expression characters such as ( * + ? [ only match themselves.
  EXPECT_TRUE(likes(QStringLiteral("x(y)*+?[z]"), QStringLiteral("x(y)*+?[z]")));
  // "_" stands for the single character ß, and with caseInsensitive the upper-case STRA matches
  // Stra.
  EXPECT_TRUE(likes(QStringLiteral("Straße"), QStringLiteral("STRA_E"), true));
  // The emoji is one character for "_", even though it takes two UTF-16 units in a QString.
  EXPECT_TRUE(likes(QStringLiteral("😀x"), QStringLiteral("_x")));
  // A null QString still matches a pattern made only of "%".
  EXPECT_TRUE(likes(QString(), QStringLiteral("%%")));
  // "_" needs exactly one character, so "ab" cannot match the three-character pattern.
  EXPECT_FALSE(likes(QStringLiteral("ab"), QStringLiteral("a_b")));
  // Twenty thousand 'a's against twelve "%" wildcards: a matcher that backtracks would far exceed
  // the 5000 ms bound below.
  const QString many(20000, u'a');
  QElapsedTimer timer;
  timer.start();
  // This must fail because of the trailing b, the costliest case for a backtracking matcher.
  EXPECT_FALSE(likes(many, QStringLiteral("%a%a%a%a%a%a%a%a%a%a%a%a%b")));
  EXPECT_TRUE(likes(many, QStringLiteral("%a%a%a%a%a%a%a%a%a%a%a%a%")));
  EXPECT_LT(timer.elapsed(), 5000);
}

TEST_F(DataSetFixture, AnIllegalFilterKeepsThePreviousOne) {
  TClientDataSet *cds = open();
  cds->SetFilter(QStringLiteral("id > 2"));
  cds->SetFiltered(true);
  // The illegal text throws, and both the previous text and its view (ids 3 and 4) are kept.
  EXPECT_THROW(cds->SetFilter(QStringLiteral("id >")), EDatabaseError);
  EXPECT_EQ(cds->Filter(), QStringLiteral("id > 2"));
  EXPECT_EQ(ids(cds), (QList<int>{3, 4}));
}

TEST_F(DataSetFixture, FilterRecordEventAndEditsJoinTheFilter) {
  TClientDataSet *cds = open();
  // The event and the text must both accept a row: row 1 is refused by the event, row 2 by the
  // text, which leaves 3 and 4.
  cds->OnFilterRecord = [](TDataSet *d, bool &accept) {
    accept = d->FieldByName(QStringLiteral("id"))->AsInteger() != 1;
  };
  cds->SetFilter(QStringLiteral("ort <> 'Bonn'"));
  cds->SetFiltered(true);
  EXPECT_EQ(ids(cds), (QList<int>{3, 4}));
  // First moves to row 3, the first row in the filtered view.
  cds->First();
  cds->Edit();
  cds->FieldByName(QStringLiteral("ort"))->SetAsString(QStringLiteral("Bonn"));
  cds->Post();
  // Row 3 changed to Bonn fails the text filter, so it leaves the view after Post.
  EXPECT_EQ(ids(cds), (QList<int>{4})) << "an edited row that no longer passes leaves the view";
  cds->SetFiltered(false);
  // Without the filter, all four rows are back, including the edited row 3.
  EXPECT_EQ(ids(cds), (QList<int>{1, 2, 3, 4}));
}

TEST_F(DataSetFixture, AnEditPendingWhenTheFilterChangesIsPostedFirst) {
  TClientDataSet *cds = open();
  cds->First();
  cds->Edit();
  // The edit is still pending, not posted, when the filter text is changed.
  cds->FieldByName(QStringLiteral("ort"))->SetAsString(QStringLiteral("Bonn"));
  cds->SetFilter(QStringLiteral("ort = 'Bonn'"));
  cds->SetFiltered(true);
  // Row 1 shows up as Bonn, so the pending edit was posted before the filter was applied.
  EXPECT_EQ(ids(cds), (QList<int>{1, 2}));
  // The current row is still row 1 here; this edit is pending again when the filter text changes
  // while Filtered is already on.
  cds->Edit();
  cds->FieldByName(QStringLiteral("ort"))->SetAsString(QStringLiteral("Köln"));
  cds->SetFilter(QStringLiteral("id > 1 and ort <> 'Bonn'"));
  EXPECT_EQ(ids(cds), (QList<int>{3, 4}));
  cds->SetFiltered(false);
  cds->First();
  // Row 1 reads Köln, so the second pending edit was posted as well.
  EXPECT_EQ(cds->FieldByName(QStringLiteral("ort"))->AsString(), QStringLiteral("Köln"));
}

}  // namespace
