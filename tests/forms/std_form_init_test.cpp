// The form's initialisation from its call record on the embedded engine:
// object resolution in kvd_s5200, the role's row in kvd_s5201, merged
// options and filters, and every refusal with its text; the option merge
// and the permission defaults as tables.
#include "forms/option_merge.h"
#include "forms/std_form.h"
#include "platform/string_list.h"
#include "tests/forms/forms_db_fixture.h"

namespace {

// One object REPLI (sid 12) whose options carry a comment and a value containing "="; one role row
// (sid 40) for object 12 and role 3 that overrides EditLevel, leaves ADMIN empty, names an unknown
// option and sets both filters. The doubled quote yields 'S%' in the stored filter.
const QString kCatalogue = QStringLiteral(
    "create table kvd_s5200 (id varchar2(32), sid number(10) primary key, deleted number(5), code varchar2(20), bez varchar2(60),"
    " s17_sid number(10), options varchar2(200), options_ext varchar2(400), maintable varchar2(30),"
    " mainalias varchar2(10), mainalias_le varchar2(10), relationen varchar2(100), helpfile varchar2(60),"
    " filter_dialogs varchar2(60));\r\n"
    "create table kvd_s5201 (id varchar2(32), sid number(10) primary key, s5200_sid number(10), s52_sid number(10), deleted number(5),"
    " options_ext varchar2(400), filter_basic varchar2(200), filter_edit varchar2(200));\r\n"
    "insert into kvd_s5200 values ('O12', 12, 0, 'REPLI', 'Replikation', 31, null,"
    " 'canDel=1\r\nEditLevel=0 -- wer bearbeiten darf\r\nADMIN=0\r\nTitel=A=B', 'kvd_s50', 's', null, null, null, null);\r\n"
    "insert into kvd_s5201 values ('R40', 40, 12, 3, 0, 'EditLevel=2\r\nADMIN=\r\nUNKNOWN=1',"
    " 's.deleted = 0', 'upper(s.code) like ''S%''');\r\n");

// Runs with role 3 active and rights checking switched on. The call record carries only the
// connection and the object code, so everything else must come from the catalogue.
class InitFromRecord : public FormsDbTest {
 protected:
  void SetUp() override {
    FormsDbTest::SetUp();
    openDatabase(kCatalogue);
    // Matches s52_sid 3 of the kvd_s5201 row.
    setGlo("GloUserActiveRole", QStringLiteral("3"));
    form.setObjectName(QStringLiteral("frmRepli"));
    form.AfterConstruction();
    form.CheckRights = true;
    record.Connection = connection.get();
    record.ObjectCode = QStringLiteral("REPLI");
  }
  TfrmnmqStdForm form;
  TnmqCallParams record;
};

// A 0 answer fills the record from kvd_s5200: ObjectSID and Label from sid, Caption from bez,
// S17Sid from s17_sid. Formname_Label joins the object name and the sid with "_". Without other
// input, the form style is Container and the mode is Edit.
TEST_F(InitFromRecord, ARecordWithOnlyTheObjectCodeIsFilledInFromTheCatalogue) {
  EXPECT_EQ(form.InitFromCallRecord(record), 0);
  EXPECT_EQ(record.ObjectSID, "12");
  EXPECT_EQ(record.Caption, "Replikation");
  EXPECT_EQ(record.S17Sid, "31");
  EXPECT_FALSE(record.MenuFB.isEmpty());
  EXPECT_EQ(record.Label, "12");
  const TnmqStdFormParamsObj &params = form.nmqStdFormParamsObj();
  EXPECT_EQ(params.Title, "Replikation");
  EXPECT_EQ(params.MenuSID, "40");  // the role's row, looked up by object and role
  EXPECT_EQ(params.ObjectCode, "REPLI");
  EXPECT_EQ(params.Formname_Label, "frmRepli_12");
  EXPECT_EQ(params.Formstyle, stdffs_Container);
  EXPECT_EQ(params.Modus, stdfmod_Edit);
  // A role value replaces the object's, an empty one keeps it, an unknown
  // name is not taken; comments are dropped.
  EXPECT_EQ(form.FormParamInt(QStringLiteral("EditLevel"), -1), 2);
  // The role's empty ADMIN keeps the object's 0.
  EXPECT_EQ(params.Params().Values(QStringLiteral("ADMIN")), "0");
  EXPECT_EQ(params.Params().IndexOfName(QStringLiteral("UNKNOWN")), -1);
  // Only the first "=" splits name from value.
  EXPECT_EQ(params.Params().Values(QStringLiteral("Titel")), "A=B");
  // The EditLevels table below shows level 2 needs IsSuperAdmin.
  EXPECT_FALSE(form.DoCanEdit());  // edit level 2 without super administrator
  EXPECT_TRUE(params.SqlFilterBasic().Text().contains(QStringLiteral("s.deleted = 0")));
  EXPECT_TRUE(params.SqlFilterEdit().Text().contains(QStringLiteral("upper(s.code) like 'S%'")));
  EXPECT_EQ(nmqContext()->GetGloParam(QStringLiteral("Obj_Code"), QString()), "REPLI");
  EXPECT_TRUE(boxes().isEmpty());
}

// Role 4 has no kvd_s5201 row for object 12. Initialisation still answers 0, but object and menu
// resolve to "-1", and no EditLevel is merged in.
TEST_F(InitFromRecord, AnObjectNotGrantedToTheRoleResolvesToNoObject) {
  setGlo("GloUserRole", QStringLiteral("4"));  // the same entry as GloUserActiveRole
  EXPECT_EQ(nmqContext()->GetGloParam(QStringLiteral("GloUserActiveRole"), QString()), "4");
  EXPECT_EQ(form.InitFromCallRecord(record), 0);
  EXPECT_EQ(form.nmqStdFormParamsObj().ObjectSID, "-1");
  EXPECT_EQ(form.nmqStdFormParamsObj().MenuSID, "-1");
  EXPECT_EQ(form.FormParamInt(QStringLiteral("EditLevel"), -1), -1);
}

// params goes to record.Params, s00Params to GloS00Params and modus to record.Modus; text is the
// single box expected.
struct RefusalCase {
  const char *params;
  const char *glo;       // "name=value" of a Boolean global parameter, or ""
  const char *s00Params;
  const char *modus;
  const char *text;
};

class Refusals : public InitFromRecord, public ::testing::WithParamInterface<RefusalCase> {};

// Every refusal answers 1 and shows exactly one message box.
TEST_P(Refusals, AreShownWithTheirTextAndAnswerOne) {
  const RefusalCase c = GetParam();
  record.Params = QString::fromUtf8(c.params);
  record.Modus = QString::fromLatin1(c.modus);
  const QString glo = QString::fromLatin1(c.glo);
  // The name is the part before the first "="; the value is true when the entry ends in "1".
  if (!glo.isEmpty()) setGloBool(glo.section(u'=', 0, 0).toLatin1().constData(), glo.endsWith(u'1'));
  setGlo("GloS00Params", QString::fromLatin1(c.s00Params));
  EXPECT_EQ(form.InitFromCallRecord(record), 1);
  EXPECT_EQ(boxes(), QStringList({QString::fromUtf8(c.text)}));
}

// Refused cases: KAVOR for a non-KAVOR admin; NOTEBOOK_REPLI with the server flag 0 in the params
// but 1 in GloS00Params (client only); NOTEBOOK_REPLI on a non-server (server only); NO_SUPERADMIN
// for a KAVOR admin; canNew=0 in mode "2".
INSTANTIATE_TEST_SUITE_P(
    Texts, Refusals,
    ::testing::Values(
        RefusalCase{"KAVOR=1", "GloIsKAVORAdmin=0", "", "",
                    "Sie haben keine Berechtigung das Modul \"Replikation\" zu öffnen. Das Modul ist nicht in Ihrem "
                    "Navigationsbaum vorhanden."},
        RefusalCase{"NOTEBOOK_REPLI=1\r\nNOTEBOOK_REPLI_SERVER=0", "", "NOTEBOOK_REPLI_SERVER=1", "",
                    "Das Objekt kann nur auf Client-Systemen der Notebook-Replikation ausgeführt werden."},
        RefusalCase{"NOTEBOOK_REPLI=1", "", "NOTEBOOK_REPLI_SERVER=0", "",
                    "Das Objekt kann nur auf Server-Systemen der Notebook-Replikation ausgeführt werden."},
        RefusalCase{"NO_SUPERADMIN=1", "GloIsKAVORAdmin=1", "", "",
                    "Dieses Objekt kann nicht von Super-Admins bearbeitet werden."},
        RefusalCase{"canNew=0", "", "", "2",
                    "Sie haben keine Berechtigung eine Neuanlage durchzuführen. Benachrichtigen Sie bitte Ihren "
                    "System-Administrator."}));

// A callback that sets params[2] to 1 for code 32 makes initialisation refuse with one box.
// NOTEBOOK_REPLI_CLIENT_RO on a non-server installation opens the form with Modus Show.
TEST_F(InitFromRecord, TheCallersAnswerToTheRightsQuestionRefusesAndAClientInstallationOpensReadOnly) {
  record.CallBack = [](int code, TnmqParams &params) {
    if (code == 32) params[2] = 1;
    return 0;
  };
  EXPECT_EQ(form.InitFromCallRecord(record), 1);
  ASSERT_EQ(boxes().size(), 1);
  // The callback is cleared so the second call is not refused again.
  record.CallBack = nullptr;
  record.Params = QStringLiteral("NOTEBOOK_REPLI_CLIENT_RO=1");
  setGlo("GloS00Params", QStringLiteral("NOTEBOOK_REPLI_SERVER=0"));
  EXPECT_EQ(form.InitFromCallRecord(record), 0);
  EXPECT_EQ(form.nmqStdFormParamsObj().Modus, stdfmod_Show);
}

// Trace: role "A=9" replaces a (names match without regard to case). "b=" keeps 2. d is dropped
// because the object lacks it. c gets 5. Comments and comment-only lines vanish, and the result
// has no trailing line break. applyMergedOptions replaces a, keeps x, skips the empty b and
// appends c. optionBool falls back to the default on an empty value and reads "Ja" as false.
// optionInt gives 0 for a non-number.
TEST(OptionMerge, RoleValuesOverrideOnlyNamesTheObjectDefines) {
  const QString merged = mergeRoleOptions(QStringLiteral("a=1\r\nb=2 -- Kommentar\r\n-- nur Kommentar\r\nc=\r\n"),
                                          QStringLiteral("A=9\r\nb=\r\nd=4\r\nc=5"));
  EXPECT_EQ(merged, "a=9\r\nb=2\r\nc=5");
  TStringList params;
  params.SetText(QStringLiteral("a=0\r\nx=1"));
  applyMergedOptions(params, QStringLiteral("a=9\r\nb=\r\nc=5"));
  EXPECT_EQ(params.Text(), "a=9\r\nx=1\r\nc=5\r\n");
  EXPECT_TRUE(optionBool(QStringLiteral("canEdit=1 -- ja"), QStringLiteral("CANEDIT"), false));
  EXPECT_TRUE(optionBool(QStringLiteral("canEdit= "), QStringLiteral("canEdit"), true));
  EXPECT_FALSE(optionBool(QStringLiteral("canEdit=Ja"), QStringLiteral("canEdit"), true));
  EXPECT_EQ(optionInt(QStringLiteral("EditLevel=x"), QStringLiteral("EditLevel"), 3), 0);
}

struct EditLevelCase {
  int level;
  bool admin, superAdmin, makerAdmin;
  bool canEdit;
};

class EditLevels : public FormsTest, public ::testing::WithParamInterface<EditLevelCase> {};

// Levels from the table: 0 lets anyone edit; 1 needs IsAdmin; 2 needs IsSuperAdmin; 3 needs
// IsMakerAdmin; 5 is refused even with all three flags.
TEST_P(EditLevels, DecideWhoMayEdit) {
  const EditLevelCase c = GetParam();
  TfrmnmqStdForm form;
  form.AfterConstruction();
  form.EditLevel = c.level;
  form.IsAdmin = c.admin;
  form.IsSuperAdmin = c.superAdmin;
  form.IsMakerAdmin = c.makerAdmin;
  EXPECT_EQ(form.DefaultCanEdit(), c.canEdit);
}

INSTANTIATE_TEST_SUITE_P(Levels, EditLevels,
                         ::testing::Values(EditLevelCase{0, false, false, false, true},
                                           EditLevelCase{1, false, false, false, false},
                                           EditLevelCase{1, true, false, false, true},
                                           EditLevelCase{2, true, false, false, false},
                                           EditLevelCase{2, true, true, false, true},
                                           EditLevelCase{3, true, true, false, false},
                                           EditLevelCase{3, true, true, true, true},
                                           EditLevelCase{5, true, true, true, false}));

}  // namespace
