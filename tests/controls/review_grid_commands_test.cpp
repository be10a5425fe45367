// Renumbering the entries of a real grid when a post raises: the entries
// keep their numbers and the grid goes on showing what its columns say.
#include <stdexcept>

#include "grid_commands_fixture.h"

namespace {

TEST_F(GridCommandsTest, ARenumberingThatRaisesLeavesTheEntriesAndTheGridAsTheyWere) {
  db.exec(QStringLiteral("update LISTE set LFDNR = LFDNR * 10"));
  cds->Close();
  db.open(*cds, QStringLiteral("select * from LISTE order by LFDNR"));
  grid = makeGrid({nmqCanMove});
  cds->BeforePost = [](TDataSet *d) {
    if (d->FieldByName(QStringLiteral("NAME"))->AsString() == QLatin1String("Bert"))
      throw std::runtime_error("Satz gesperrt");
  };
  EXPECT_THROW(grid->GridActions()->ReorgLfdNr(), std::runtime_error);
  cds->BeforePost = nullptr;
  EXPECT_EQ(cds->State(), dsBrowse);
  EXPECT_EQ(rows(), QStringLiteral("Erna10 Dora20 Carl30 Bert40 Anna50"));
  grid->SetSortOrderByField(QStringLiteral("NAME"), soAscending, false);
  EXPECT_EQ(rows(), QStringLiteral("Anna50 Bert40 Carl30 Dora20 Erna10")) << "the grid follows its columns again";
}

}  // namespace
