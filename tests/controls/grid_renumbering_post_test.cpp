// Renumbering the entries of a real grid when a post is refused or raises:
// the entries keep their numbers, the dataset is back in browse state and
// the grid goes on following its columns.
#include <functional>
#include <stdexcept>

#include "grid_commands_fixture.h"

namespace {

TEST_F(GridCommandsTest, ARenumberingWhosePostFailsLeavesTheEntriesAndTheGridAsTheyWere) {
  db.exec(QStringLiteral("update LISTE set LFDNR = LFDNR * 10"));
  cds->Close();
  db.open(*cds, QStringLiteral("select * from LISTE order by LFDNR"));
  const struct {
    const char *name;
    std::function<void()> fail;  // what Bert's post does
    bool raises;
  } cases[] = {
      {"refused", [] { throw EDatabaseError(QStringLiteral("Satz gesperrt")); }, false},
      {"raising", [] { throw std::runtime_error("Satz gesperrt"); }, true},
  };
  for (const auto &c : cases) {
    delete grid;
    grid = makeGrid({nmqCanMove});
    cds->BeforePost = [&c](TDataSet *d) {
      if (d->FieldByName(QStringLiteral("NAME"))->AsString() == QLatin1String("Bert")) c.fail();
    };
    if (c.raises)
      EXPECT_THROW(grid->GridActions()->ReorgLfdNr(), std::runtime_error) << c.name;
    else
      EXPECT_NO_THROW(grid->GridActions()->ReorgLfdNr()) << c.name;
    cds->BeforePost = nullptr;
    EXPECT_EQ(cds->State(), dsBrowse) << c.name;
    EXPECT_EQ(rows(), QStringLiteral("Erna10 Dora20 Carl30 Bert40 Anna50")) << c.name;
    grid->SetSortOrderByField(QStringLiteral("NAME"), soAscending, false);
    EXPECT_EQ(rows(), QStringLiteral("Anna50 Bert40 Carl30 Dora20 Erna10")) << c.name << ": the grid follows its columns";
  }
}

}  // namespace
