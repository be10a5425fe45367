// A form with lookup edits: a dialog lookup and a drop-down lookup on the
// demonstration table, and a pick list.
#include <QLabel>

#include "controls/match_edit.h"
#include "data/match_control.h"
#include "forms/screenshot_registry.h"

namespace {

// Places a caption label 3 pixels lower than the edit's top at x 12, and the edit at x 130, 220
// wide and 24 high; the rows at 12, 44 and 76 are 32 pixels apart.
TnmqMatchEdit *lookupEdit(QWidget *window, const char *name, const char *caption, int top) {
  auto *label = new QLabel(QString::fromUtf8(caption), window);
  label->move(12, top + 3);
  auto *edit = new TnmqMatchEdit(window);
  edit->setObjectName(QString::fromLatin1(name));
  edit->setGeometry(130, top, 220, 24);
  return edit;
}

// Each edit owns its own match control, so the two edits get separate but equal definitions: ID as
// key and result, BEZ as the shown text.
void demoDefinition(TMatchControl *match, TnmqCustomConnection *connection) {
  match->SetConnection(connection);
  match->RefTableName = QStringLiteral("KVD_DEMO");
  match->RefKeyField = QStringLiteral("ID");
  match->FieldList = QStringLiteral("CODE;BEZ");
  match->ResultFields = QStringLiteral("ID");
  match->DisplayFields = QStringLiteral("BEZ");
  match->SetFilterFB = false;
}

QWidget *matchEdits(TnmqCustomConnection *connection) {
  auto *window = new QWidget;
  window->setObjectName(QStringLiteral("frmMatchEdits"));
  window->setWindowTitle(QStringLiteral("Auswahlfelder"));
  TnmqMatchEdit *dialogEdit = lookupEdit(window, "edEintrag", "Eintrag:", 12);
  demoDefinition(dialogEdit->MatchControl(), connection);
  // The key "2" is given as the value; the edit shows its BEZ text.
  dialogEdit->SetValue(QStringLiteral("2"));
  TnmqMatchEdit *dropDown = lookupEdit(window, "edEintragListe", "Eintrag (Liste):", 44);
  demoDefinition(dropDown->MatchControl(), connection);
  // Same definition as above, shown as a drop-down list instead of a dialog.
  dropDown->SetMatchStyle(mtstyl_DrownDown);
  dropDown->SetValue(QStringLiteral("3"));
  TnmqMatchEdit *pick = lookupEdit(window, "edVergleich", "Vergleich:", 76);
  // Each pick-list line is "code;text", lines separated by CR LF, so the value "3" given below
  // picks "enthält".
  pick->MatchControl()->InitPickList(QStringLiteral("1;ist gleich\r\n2;ist ungleich\r\n3;enthält"),
                                     QStringLiteral("Vergleich"), QStringLiteral("Code"),
                                     QStringLiteral("Bezeichnung"), false, false);
  pick->SetMatchStyle(mtstyl_DrownDown);
  pick->SetValue(QStringLiteral("3"));
  // 116 high leaves 16 pixels under the last row (76 + 24 = 100); 380 wide leaves 30 past the
  // edits' right edge at 350.
  window->resize(380, 116);
  return window;
}

}  // namespace

void registerMatchEditScreenshots() { registerScreenshot({QStringLiteral("match_edits"), matchEdits}); }
