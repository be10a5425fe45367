// The form's work on its components: the form dictionary from kvd_s0141
// on the embedded engine and the date cells.
#include <QLineEdit>

#include "controls/control_interfaces.h"
#include "data/client_dataset.h"
#include "data/datasource.h"
#include "forms/date_cells.h"
#include "forms/std_form.h"
#include "platform/ui/tcolor.h"
#include "tests/forms/forms_db_fixture.h"

namespace {

// The form names differ only in case, and all three rows apply to frmDict. Mode 2 marks a control
// mandatory, mode 1 marks it recommended, visibility 0 hides it and -1 makes it read-only. The
// frmOther row must have no effect.
const QString kDictionary = QStringLiteral(
    "create table kvd_s0141 (FORM_NAME varchar2(40), ctrl_name varchar2(40), pflicht_modus number(2),"
    " visible_modus number(2));\r\n"
    "insert into kvd_s0141 values ('frmDict', 'edMandatory', 2, 1);\r\n"
    "insert into kvd_s0141 values ('FRMDICT', 'edHidden', 1, 0);\r\n"
    "insert into kvd_s0141 values ('frmdict', 'edMissing', 2, 1);\r\n"
    "insert into kvd_s0141 values ('frmDict', 'edReadOnly', 0, -1);\r\n"
    "insert into kvd_s0141 values ('frmOther', 'edPlain', 2, 0);\r\n");

// An edit with its own enabling, as the framework's edits have.
struct OwnEdit : QLineEdit, TnmqEnableControl {
  using QLineEdit::QLineEdit;
  // Disabling shows up as read-only, which lets the tests observe the dictionary's read-only mode.
  void SetControlEnabled(bool enabled) override { setReadOnly(!enabled); }
};

class FormDictionary : public FormsDbTest {
 protected:
  void SetUp() override {
    FormsDbTest::SetUp();
    openDatabase(kDictionary);
    setGlo("GloSollColor", QString::number(0x00CCFFFF));
    setGlo("GloPflichtColor", QString::number(0x00CCCCFF));
    form.setObjectName(QStringLiteral("frmDict"));
    // AfterConstruction runs before the edits exist, and each test then applies the dictionary
    // itself.
    form.AfterConstruction();
    for (const char *name : {"edMandatory", "edHidden", "edReadOnly", "edPlain"}) {
      auto *edit = new OwnEdit(&form);
      edit->setObjectName(QString::fromLatin1(name));
      edits << edit;
    }
  }
  QList<OwnEdit *> edits;
  TfrmnmqStdForm form;
};

TEST_F(FormDictionary, MarksMandatoryRecommendedHiddenAndReadOnlyControlsOfItsFormOnly) {
  setGloBool("GloCheckFormularDictionary", true);
  form.LoadFormDictionary(false);
  form.ApplyFormDictionary();
  EXPECT_TRUE(form.DictionaryLoaded());
  // Three controls count: edPlain belongs to another form and edMissing has no widget.
  EXPECT_EQ(form.DictionaryControls().size(), 3);  // the missing control is skipped
  EXPECT_EQ(widgetColor(edits[0]), 0x00CCCCFF);
  EXPECT_EQ(widgetColor(edits[1]), 0x00CCFFFF);
  EXPECT_TRUE(edits[1]->isHidden());
  EXPECT_TRUE(edits[2]->isReadOnly());
  EXPECT_FALSE(edits[3]->isHidden());
  // Tag keeps the colour the edit had before the dictionary recoloured it.
  EXPECT_EQ(edits[0]->property("Tag").toInt(), clWindow);  // the colour before the dictionary
}

TEST_F(FormDictionary, IsWithoutEffectWhileSwitchedOff) {
  // GloCheckFormularDictionary is not set in this test, so nothing is loaded and every edit stays
  // unchanged.
  form.LoadFormDictionary(true);
  form.ApplyFormDictionary();
  EXPECT_FALSE(form.DictionaryLoaded());
  for (OwnEdit *edit : edits) {
    EXPECT_EQ(widgetColor(edit), clWindow);
    EXPECT_FALSE(edit->isHidden());
    EXPECT_FALSE(edit->isReadOnly());
  }
}

TEST(DateCells, ThePlaceholderDatesShowAsEmptyCells) {
  // Only the two placeholder dates show as empty; other text, even text that is not a date, is
  // shown unchanged.
  EXPECT_EQ(dateCellDisplayText(QStringLiteral("31.12.1920")), "");
  EXPECT_EQ(dateCellDisplayText(QStringLiteral("01.01.9999")), "");
  EXPECT_EQ(dateCellDisplayText(QStringLiteral("07.03.2024")), "07.03.2024");
  EXPECT_EQ(dateCellDisplayText(QStringLiteral("kein Datum")), "kein Datum");
}

}  // namespace
