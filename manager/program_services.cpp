// The program's seams: who fills each one, and the list that tells whether
// each is set.
#include "manager/program_services.h"

#include <QCoreApplication>

#include "controls/file_match_edit.h"
#include "controls/form_dialogs.h"
#include "controls/grid_export.h"
#include "controls/match_edit.h"
#include "controls/memo_controls.h"
#include "data/connect_with_login.h"
#include "data/custom_connection.h"
#include "data/data_macro_services.h"
#include "data/match_control.h"
#include "data/db_profile.h"
#include "data/reconcile_error.h"
#include "data/statements.h"
#include "data/table_cache.h"
#include "forms/control_dialogs.h"
#include "forms/dynamic_form.h"
#include "forms/exception_reporting.h"
#include "forms/help_texts.h"
#include "forms/info_dialog.h"
#include "forms/login_dialogs.h"
#include "forms/memo_services.h"
#include "forms/progress_dialog_view.h"
#include "forms/reconcile_dialog.h"
#include "forms/std_form_db.h"
#include "forms/std_form_db_custom.h"
#include "foundation/choice_question.h"
#include "foundation/controls_services.h"
#include "foundation/message_output.h"
#include "foundation/ui/foundation_ui.h"
#include "manager/program_version.h"
#include "platform/exception_barrier.h"
#include "platform/input_query.h"
#include "platform/ui/qt_translations.h"
#include "platform/ui/qt_ui_service.h"
#include "replication/dialogs/export_ds_logic.h"
#include "replication/dialogs/last_file_dialogs.h"
#include "replication/ui/export_dialogs.h"
#include "replication/ui/help_text_services.h"
#include "syslib/table_export.h"

// displayAvailable decides only whether the Qt progress view is installed; every other seam is
// filled either way, so runs without a display still have their dialog routines set.
void installProgramServices(bool displayAvailable) {
  // The version the information window shows for the program's file.
  QCoreApplication::setApplicationVersion(QString::fromLatin1(kProgramVersion));
  // What Qt itself writes (standard buttons, context menus) in German.
  installQtTranslations();
  installPlatformUi();
  installFoundationUi();
  installDataMacroServices();
  installDBProfiles();
  // The handler looks the cache up at each call, not now, so it works whether or not a cache
  // exists yet, and it clears nothing when CacheMan gives none.
  setCacheClearAllHandler([] {
    if (TnmqCacheControl *cache = CacheMan()) cache->ClearAll();
  });
  installFormExceptionReporter();
  installControlDialogs();
  installMemoServices();
  installFilterDialogForLookups();
  installHelpTextServices();
  installExportDialog();
  installLoginDialog();
  installReconcileDialog();
  // The parent widget handed in is ignored, since ShowInfoDlg is called without one.
  setInformationDialogProc([](QWidget *) { ShowInfoDlg(); });
  // File choosers remember the last file per form through the engine.
  setFileMatchDialogs(openDialogLastfile, saveDialogLastfile);
  // Adapts the export into a table to the seam's signature, passing all five arguments through
  // unchanged and returning its result.
  setExportToTableProc([](const QString &table, const QString &keyFields, TnmqDatasource *source,
                          bool firstFieldAsKey, bool keepTable) {
    return CreateTableFromDatasource(table, keyFields, source, firstFieldAsKey, keepTable);
  });
  // TableOfDatasourceExists fits the seam as it is, so it goes in without a wrapper.
  setExportTableExistsProc(TableOfDatasourceExists);
  // Without a display no progress window is installed; this seam is not in programSeams, so its
  // absence is never reported as missing.
  if (displayAvailable) installQtProgressView();
}

// Each entry pairs a name with a test that reads its seam when called, so the list tells the state
// at the moment it is checked, whether that is before or after installProgramServices.
QList<TProgramSeam> programSeams() {
  // A test is true when its seam is set: most compare a routine with null, a few ask the seam's
  // own installed flag, and memo properties checks that some edit property is registered.
  return {
      {QStringLiteral("window routines"), [] { return bool(windowProcs().object); }},
      {QStringLiteral("input box"), [] { return bool(inputQueryProc()); }},
      {QStringLiteral("choice dialog"), [] { return bool(choiceDialogProc()); }},
      {QStringLiteral("debug window"), [] { return bool(messageWindowProcs().showLine); }},
      {QStringLiteral("information dialog"), [] { return bool(informationDialogProc()); }},
      {QStringLiteral("memo cells' text editor"), [] { return bool(editMemoTextProc()); }},
      {QStringLiteral("memo controls' text editor"), [] { return bool(controlDialogProcs().editMemoText); }},
      {QStringLiteral("grid options dialog"), [] { return bool(controlDialogProcs().gridOptions); }},
      {QStringLiteral("tree options dialog"), [] { return bool(controlDialogProcs().treeOptions); }},
      {QStringLiteral("lookup drop-down list"), [] { return bool(controlDialogProcs().matchDropDownGrid); }},
      {QStringLiteral("lookup selection dialog"), [] { return bool(matchDialogProcs().prepare); }},
      {QStringLiteral("memo dialogs"), [] { return memoDialogsInstalled(); }},
      {QStringLiteral("memo properties"), [] { return !RegisteredEditProperties().isEmpty(); }},
      {QStringLiteral("help texts' transport definition"), [] { return bool(helpTextServices().transportDefinition); }},
      {QStringLiteral("help texts' transport dialog"), [] { return bool(helpTextServices().transportDialog); }},
      {QStringLiteral("help texts' blob loading"), [] { return bool(helpTextServices().loadBlob); }},
      {QStringLiteral("grid export dialog"), [] { return bool(showExportDialogProc()); }},
      {QStringLiteral("export into a table"), [] { return bool(exportToTableProc()); }},
      {QStringLiteral("export into a table: whether it is there"), [] { return bool(exportTableExistsProc()); }},
      {QStringLiteral("lookup filter dialog"), [] { return bool(matchFilterDialog()); }},
      {QStringLiteral("file choosers' last-file dialogs"), [] { return fileMatchDialogsInstalled(); }},
      {QStringLiteral("exception reporter"), [] { return exceptionReporterInstalled(); }},
      {QStringLiteral("cache clearing of scripts"), [] { return cacheClearAllHandlerInstalled(); }},
      {QStringLiteral("login dialog"), [] { return bool(loginDialogProc()); }},
      {QStringLiteral("reconcile dialog"), [] { return bool(reconcileDialogProc()); }},
  };
}
