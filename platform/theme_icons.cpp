// The table of the program's pictures and the naming of the icon theme.
#include "platform/theme_icons.h"

#include <QIcon>
#include <QPixmap>
#include <QStandardPaths>
#include <QStringList>

namespace {

// Kind and key together select a row. The same key stands for different pictures under different
// kinds: "0" is list-add as an Image but folder as a TreeNode.
struct IconRow {
  TIconKind kind;
  const char *key;
  const char *themeName;
};

// Every picture the program takes from the theme. A picture the theme has
// nothing of the same meaning for (the drop-down triangle of a bit button,
// the lookup's three dots, the favourites star) stays drawn by the program
// and has no row.
constexpr IconRow kIcons[] = {
    // The shared small image list, by the indexes that actions, menus and
    // dialogs name.
    {TIconKind::Image, "0", "list-add"},
    {TIconKind::Image, "1", "edit-delete-remove"},  // delete or cancel: a red cross
    {TIconKind::Image, "2", "edit-find"},
    {TIconKind::Image, "6", "go-up"},
    {TIconKind::Image, "7", "go-down"},
    {TIconKind::Image, "15", "document-edit"},
    {TIconKind::Image, "17", "go-down-search"},
    {TIconKind::Image, "19", "help-about"},
    {TIconKind::Image, "21", "document-open"},
    {TIconKind::Image, "23", "document-print"},
    {TIconKind::Image, "26", "media-playback-start"},
    {TIconKind::Image, "27", "dialog-ok"},
    {TIconKind::Image, "29", "folder"},
    {TIconKind::Image, "80", "mail-attachment"},
    {TIconKind::Image, "86", "view-sort"},
    {TIconKind::Image, "90", "edit-table-delete-row"},
    {TIconKind::Image, "91", "edit-table-insert-row-below"},
    {TIconKind::Image, "98", "application-menu"},
    {TIconKind::Image, "99", "application-menu"},
    // Tree nodes by their image field.
    {TIconKind::TreeNode, "0", "folder"},
    {TIconKind::TreeNode, "1", "text-x-generic"},
    // Bitmap resources of the edits' buttons.
    {TIconKind::Bitmap, "MATCH_DATEEDIT", "view-calendar"},
    {TIconKind::Bitmap, "MATCH_MEMOEDIT", "text-plain"},
    {TIconKind::Bitmap, "MATCH_PFEIL", "arrow-down"},
    {TIconKind::Bitmap, "MATCH_FILEOPEN", "document-open-folder"},
    // The forms' standard actions.
    {TIconKind::Action, "actNew", "document-new"},
    {TIconKind::Action, "actEdit", "document-edit"},
    {TIconKind::Action, "actDel", "edit-delete"},
    {TIconKind::Action, "actCut", "edit-cut"},
    {TIconKind::Action, "actCopy", "edit-copy"},
    {TIconKind::Action, "actPaste", "edit-paste"},
    {TIconKind::Action, "actSave", "document-save"},
    {TIconKind::Action, "actSaveAs", "document-save-as"},
    {TIconKind::Action, "actFind", "edit-find"},
    {TIconKind::Action, "actFindNext", "go-down-search"},
    {TIconKind::Action, "actHelp", "help-contents"},
    {TIconKind::Action, "actManual", "help-contents"},
    {TIconKind::Action, "actPrint", "document-print"},
    {TIconKind::Action, "actPrintList", "document-print"},
    {TIconKind::Action, "actPreview", "document-preview"},
    {TIconKind::Action, "actExport", "document-export"},
    {TIconKind::Action, "actImport", "document-import"},
    {TIconKind::Action, "actExit", "window-close"},
    {TIconKind::Action, "actOpen", "document-open"},
    {TIconKind::Action, "actFileOpen", "document-open"},
    {TIconKind::Action, "actOK", "dialog-ok"},
    {TIconKind::Action, "actCancel", "edit-undo"},
    {TIconKind::Action, "actUndo", "edit-undo"},
    {TIconKind::Action, "actRedo", "edit-redo"},
    {TIconKind::Action, "actExecute", "media-playback-start"},
    {TIconKind::Action, "actFirst", "go-first"},
    {TIconKind::Action, "actPrior", "go-previous"},
    {TIconKind::Action, "actNext", "go-next"},
    {TIconKind::Action, "actLast", "go-last"},
    {TIconKind::Action, "actRefresh", "view-refresh"},
    {TIconKind::Action, "actFilter", "view-filter"},
    {TIconKind::Action, "actFilterDel", "edit-clear-all"},
    {TIconKind::Action, "actReport", "view-statistics"},
    {TIconKind::Action, "actLinks", "link"},
    {TIconKind::Action, "actConfig", "configure"},
    {TIconKind::Action, "actSelectAll", "edit-select-all"},
    {TIconKind::Action, "actWordWrap", "text-wrap"},
    {TIconKind::Action, "actBold", "format-text-bold"},
    {TIconKind::Action, "actItalic", "format-text-italic"},
    {TIconKind::Action, "actUnderline", "format-text-underline"},
    {TIconKind::Action, "actAlignLeft", "format-justify-left"},
    {TIconKind::Action, "actAlignCenter", "format-justify-center"},
    {TIconKind::Action, "actAlignRight", "format-justify-right"},
    {TIconKind::Action, "actBullets", "format-list-unordered"},
    // The replication manager's commands.
    {TIconKind::Action, "actTimeToggle", "chronometer"},
    {TIconKind::Action, "actInfo", "documentinfo"},
    {TIconKind::Action, "actResetError", "edit-reset"},
};

}  // namespace

// The scan takes the first row whose kind matches and whose key is exactly equal, case included.
// (Action, "actSave") gives "document-save", while "actsave" gives nothing.
QString themeIconName(TIconKind kind, const QString &key) {
  for (const IconRow &row : kIcons)
    if (row.kind == kind && key == QLatin1String(row.key)) return QString::fromLatin1(row.themeName);
  // An empty name is the no-row answer that themeIcon checks.
  return {};
}

void ensureIconTheme() {
  // The flag lets the body run on the first call only. It is set before the work, so every later
  // call returns at once, whatever the first one decided.
  static bool named = false;
  if (named) return;
  named = true;
  const QString desktop = QIcon::themeName();
  // A desktop theme other than hicolor is kept as it is; an empty name or hicolor alone counts as
  // no theme.
  if (!desktop.isEmpty() && desktop != QLatin1String("hicolor")) return;
  QStringList paths = QIcon::themeSearchPaths();
  // Each existing icons folder under the generic data locations is appended after Qt's present
  // search paths, skipping folders already listed, so the earlier paths keep their priority.
  for (const QString &folder :
       QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("icons"),
                                 QStandardPaths::LocateDirectory))
    if (!paths.contains(folder)) paths << folder;
  // setThemeSearchPaths replaces the whole list, which is why the full list is built first.
  QIcon::setThemeSearchPaths(paths);
  // Breeze is named without checking that any of these folders holds it.
  QIcon::setThemeName(QStringLiteral("breeze"));
}

QIcon themeIcon(TIconKind kind, const QString &key) {
  // The table is consulted first, so a key without a row never touches the theme settings.
  const QString name = themeIconName(kind, key);
  if (name.isEmpty()) return {};
  ensureIconTheme();
  return QIcon::fromTheme(name);
}

QPixmap themePixmap(TIconKind kind, const QString &key) {
  const QIcon icon = themeIcon(kind, key);
  // A null icon gives a null pixmap; otherwise the picture is requested at 16 x 16.
  return icon.isNull() ? QPixmap() : icon.pixmap(16, 16);
}
