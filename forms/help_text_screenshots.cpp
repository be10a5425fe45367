// Screenshot entry of the text editor browsing the help texts of the
// demonstration form (KVD_S04 of the demonstration schema) as an
// administrator, an entry of the form shown.
#include "controls/db_tree_list.h"
#include "controls/tree_models.h"
#include "data/default_connection.h"
#include "forms/memo_edit_form.h"
#include "forms/screenshot_registry.h"
#include "foundation/context.h"

namespace {

QWidget *helpTextEditor(TnmqCustomConnection *connection) {
  SetDefaultConnection(connection);
  TnmqContext *context = nmqContext();
  context->SetGloParamBool(QStringLiteral("GloIsAdmin"), true);
  context->SetGloParamStr(QStringLiteral("GloMandantSID"), QStringLiteral("1"));
  // A focused editor takes its colours from the global parameters.
  context->SetGloParamInt(QStringLiteral("GloColor_Ctrl_Active_Back"), 0xE1FFFF);
  context->SetGloParamInt(QStringLiteral("GloColor_Ctrl_Active_Text"), 0);
  setMemoFormKey(QStringLiteral("frmDemo"));
  auto *form = new TfrmnmqMemoEditForm;
  form->AfterConstruction();
  form->Prepare(QStringLiteral("Vademekum"), QString(), nullptr, true, true, false, false, memoModeHelpTexts, true,
                QString(), 0);
  form->tv0->SetFocusedNode(form->tv0->Model()->Forest().FindKey(QStringLiteral("3")));
  return form;
}

}  // namespace

void registerHelpTextScreenshots() {
  registerScreenshot({QStringLiteral("text_editor_help_texts"), helpTextEditor});
}
