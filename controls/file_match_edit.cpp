// The file chooser edit: the choosers by mode, the popup menu and its
// actions, the file information of the chosen names.
#include "controls/file_match_edit.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>

#include "controls/bit_btn.h"
#include "controls/control_walkers.h"
#include "data/match_control.h"
#include "foundation/file_dialogs.h"
#include "foundation/process_routines.h"
#include "platform/image_list.h"
#include "platform/string_list.h"

namespace {

const QString kMenuName = QStringLiteral("popupMenuFileMatch");
const QString kOpen = QStringLiteral("Datei öffnen");
const QString kOpenPath = QStringLiteral("Zielverzeichnis öffnen");
const QString kDelete = QStringLiteral("Eintrag löschen");
const QString kNew = QStringLiteral("Datei zuordnen");

// Every backslash becomes "/", so "C:\Docs\a.txt" becomes "C:/Docs/a.txt".
QString slashes(const QString &path) { return QString(path).replace(QLatin1Char('\\'), QLatin1Char('/')); }

// A function-local static holding the plain open dialog until setFileMatchDialogs replaces it. The
// plain one ignores the last-folder flag, the key suffix and the multi-file list.
TOpenDialogLastfileProc &openProc() {
  static TOpenDialogLastfileProc proc = [](QObject *form, const QString &caption, const QString &startFolder,
                                           QString &chosenFile, bool, TStringList *list, const QString &,
                                           const QString &description, const QString &extension,
                                           const QString &fileName) {
    chosenFile = selectFileToOpen(form, caption, startFolder, fileName, description, extension, list);
  };
  return proc;
}

// The plain save dialog, kept the same way. It ignores the key suffix.
TSaveDialogLastfileProc &saveProc() {
  static TSaveDialogLastfileProc proc = [](QObject *form, const QString &caption, const QString &startFolder,
                                           QString &chosenFile, const QString &, const QString &description,
                                           const QString &extension, const QString &fileName) {
    chosenFile = selectFileToSave(form, caption, startFolder, fileName, description, extension);
  };
  return proc;
}

bool &dialogsInstalled() {
  static bool installed = false;
  return installed;
}

}  // namespace

// Only when both dialogs are given are they reported installed. A null one leaves the current
// dialog in place, so giving only the open dialog replaces it but reports not installed.
void setFileMatchDialogs(TOpenDialogLastfileProc open, TSaveDialogLastfileProc save) {
  dialogsInstalled() = open && save;
  if (open) openProc() = std::move(open);
  if (save) saveProc() = std::move(save);
}

bool fileMatchDialogsInstalled() { return dialogsInstalled(); }

const TOpenDialogLastfileProc &fileMatchOpenDialog() { return openProc(); }

// An empty separator means ",", and a folder gets a trailing "/". For example, "a.txt, C:\x\b.txt"
// in folder "D:\f" gives "D:/f/a.txt" and "C:/x/b.txt".
QStringList fileMatchParts(const QString &text, const QString &sep, const QString &folder) {
  QString prefix = slashes(folder);
  if (!prefix.isEmpty() && !prefix.endsWith(QLatin1Char('/'))) prefix += QLatin1Char('/');
  QStringList parts;
  for (const QString &raw : text.split(sep.isEmpty() ? QStringLiteral(",") : sep)) {
    const QString part = slashes(raw.trimmed());
    if (part.isEmpty()) continue;
    // A name that carries its own folder keeps it.
    const bool absolute = part.startsWith(QLatin1Char('/')) || (part.size() > 1 && part.at(1) == QLatin1Char(':'));
    // With no folder the prefix is empty, which every part starts with, so parts stay as given.
    // "d:/F/c.txt" with prefix "D:/f/" also stays unchanged.
    parts << (absolute || part.startsWith(prefix, Qt::CaseInsensitive) ? part : prefix + part);
  }
  return parts;
}

TnmqFileMatchEdit::TnmqFileMatchEdit(QWidget *parent) : TnmqMatchEdit(parent) {
  setButtonGlyph(QStringLiteral("MATCH_FILEOPEN"));
}

TnmqFileMatchEdit::~TnmqFileMatchEdit() = default;

// An empty separator is reset to ",", and a hidden button is hidden again. The menu is built only
// once: an existing popup or existing items return early.
void TnmqFileMatchEdit::Loaded() {
  if (nmqMultiSep.isEmpty()) nmqMultiSep = QStringLiteral(",");
  setButtonGlyph(QStringLiteral("MATCH_FILEOPEN"));
  if (nmqHideButton()) SetnmqHideButton(true);
  if (popupMenu_ || menuItems_.Count() != 0) return;
  popupMenu_ = new QMenu(this);
  popupMenu_->setObjectName(kMenuName);
  connect(popupMenu_, &QMenu::aboutToShow, this, [this] { PopupMenuPopup(); });
  menuItems_.BeginAdd(this, 7);
  // These match the shortcuts that keyPressEvent handles directly.
  const int openKey = (Qt::CTRL | Qt::ALT | Qt::Key_Y).toCombined();
  const int deleteKey = (Qt::CTRL | Qt::Key_Delete).toCombined();
  menuItems_.AddMenuItem(menuItem(QStringLiteral("MenuFileOpen"), kOpen, openKey, 21, [this] {
    OpenFile();
    setFocus();
  }));
  // The run item exists only with an OnUserExec handler, and gets a default caption when none is
  // set.
  if (OnUserExec) {
    if (nmqUserExec.isEmpty()) nmqUserExec = QStringLiteral("Datei ausführen ...");
    menuItems_.AddMenuItem(menuItem(QStringLiteral("MenuFileExec"), nmqUserExec, 0, 26, [this] { ExecuteFile(); }));
  }
  menuItems_.AddSeparator();
  menuItems_.AddMenuItem(menuItem(QStringLiteral("MenuFileOpenPath"), kOpenPath, 0, 29, [this] {
    OpenFilePath();
    setFocus();
  }));
  menuItems_.AddSeparator();
  menuItems_.AddMenuItem(menuItem(QStringLiteral("MenuFileDel"), kDelete, deleteKey, 1, [this] {
    DeleteEntry();
    setFocus();
  }));
  menuItems_.AddMenuItem(menuItem(QStringLiteral("MenuFileNew"), kNew, Qt::Key_F2, 80, [this] {
    SelectFile();
    setFocus();
  }));
  menuItems_.EndAdd();
  for (QAction *item : menuItems_.Items())
    if (item) popupMenu_->addAction(item);
  // The same menu drops down from the bit button, when one is set.
  if (nmqButton) nmqButton->SetDropDownMenu(popupMenu_);
}

QAction *TnmqFileMatchEdit::menuItem(const QString &name, const QString &caption, int shortCut, int image,
                                     std::function<void()> run) {
  // The image index is kept as a property. The icon is set only when the image list delivers that
  // bitmap.
  QAction *item = NewClickMenuItem(this, name, caption, shortCut, [run](QAction *) { run(); });
  item->setProperty("ImageIndex", image);
  QPixmap bitmap;
  if (ImageList && ImageList->GetBitmap(image, bitmap)) item->setIcon(bitmap);
  return item;
}

QString TnmqFileMatchEdit::GetDisplayText() {
  const QString value = Value();
  if (value.trimmed().isEmpty()) return QString();
  // In name-only mode the last path part shows, so "C:\x\a.txt" shows "a.txt".
  return nmqFileNameOnly ? QFileInfo(slashes(value)).fileName() : value;
}

void TnmqFileMatchEdit::SetFileInfo(const QString &fileText) {
  QString first = slashes(fileText.trimmed());
  // This runs before nmqFilePath is overwritten below, so the first part is resolved against the
  // current folder.
  if (nmqFileMatchModus == fmMode_SelectFileMulti) first = fileMatchParts(fileText, nmqMultiSep, nmqFilePath).value(0);
  nmqFullName = first;
  if (first.isEmpty()) {
    nmqFileExt.clear();
    nmqFilePath.clear();
    nmqFileName.clear();
  } else {
    const QFileInfo info(first);
    nmqFileExt = info.suffix();
    // For example, "C:/x/a.txt" gives the extension "txt", the folder "C:/x" and the name "a.txt".
    // A bare name without "/" leaves the folder empty.
    nmqFilePath = first.contains(QLatin1Char('/')) ? info.path() : QString();
    nmqFileName = info.fileName();
  }
  setToolTip(nmqFullName);
}

void TnmqFileMatchEdit::PrepareMatch() {
  // Only a forced lookup (button, F2, SelectFile, OpenFileDialog) chooses;
  // the lookup itself never runs for this edit.
  setContinueMatch(false);
  chooserResult_ = 0;
  if (!forceFlag()) return;
  // Stays at -4 when CallBeforeMatch refuses, and CallAfterMatch is then not called.
  chooserResult_ = -4;
  TMatchControl *mc = GetActMatchControl();
  mc->SenderEdit = this;
  mc->SenderField = GetValueField();
  if (!mc->CallBeforeMatch(0)) return;
  QWidget *form = FindParentForm(this);
  QString answer;
  switch (nmqFileMatchModus) {
    case fmMode_SelectFile:
      openProc()(form, nmqCaption, nmqFilePath, answer, nmqFileOpenUseLastPathOnly, nullptr, nmqLabel, nmqFileBez,
                 nmqFileExt, nmqFileName);
      break;
    case fmMode_SelectFileMulti: {
      TStringList chosen;
      openProc()(form, nmqCaption, nmqFilePath, answer, false, &chosen, nmqLabel, nmqFileBez, nmqFileExt,
                 nmqFileName);
      // On an answer, the file info comes from the answer first. Both lists are replaced by the
      // chosen files, and the value joins their names with nmqMultiSep.
      if (!answer.isEmpty()) {
        SetFileInfo(answer);
        files_.clear();
        names_.clear();
        for (const QString &file : chosen.toQStringList()) {
          files_ << slashes(file);
          names_ << QFileInfo(slashes(file)).fileName();
        }
        SetValue(names_.join(nmqMultiSep));
      }
      break;
    }
    case fmMode_SelectFolder:
      // The folder mode does not use the installed dialogs.
      answer = slashes(selectFolder(nmqCaption, nmqFilePath));
      break;
    case fmMode_SaveFile:
    case fmMode_SaveFileAs:
      saveProc()(form, nmqCaption, nmqFilePath, answer, nmqLabel, nmqFileBez, nmqFileExt, nmqFileName);
      break;
  }
  int code = -1;
  if (!answer.isEmpty()) {
    // The single-file modes set the value after the file info: the full name, or only the name
    // part. Multi mode set its value above.
    if (nmqFileMatchModus != fmMode_SelectFileMulti) {
      SetFileInfo(answer);
      SetValue(nmqFileNameOnly ? nmqFileName : nmqFullName);
    }
    mc->ResultValue = Value();
    ApplyResult();
    code = 0;
  }
  // A cancelled chooser leaves the answer empty and reports -1. A chosen file reports 0 after the
  // result was applied.
  mc->CallAfterMatch(code);
  chooserResult_ = code;
}

bool TnmqFileMatchEdit::ExecuteFile() {
  // With a handler, the owner runs the value and the action counts as done. Otherwise the file is
  // opened.
  if (OnUserExec) {
    OnUserExec(this, Value());
    return true;
  }
  const bool opened = OpenFile();
  setFocus();
  return opened;
}

bool TnmqFileMatchEdit::OpenFileDialog() {
  bool done = false;
  if (OnOpenFileDlg) OnOpenFileDlg(this, nmqFullName, done);
  // Returns False when the owner handled it. Otherwise the forced lookup runs the chooser in
  // PrepareMatch, and it succeeds when a file was chosen.
  if (done) return false;
  DoMatch(true);
  return chooserResult_ == 0;
}

bool TnmqFileMatchEdit::OpenFile() {
  bool done = false;
  if (OnOpenFile) OnOpenFile(this, nmqFullName, done);
  if (done) return false;
  if (nmqFileMatchModus == fmMode_SelectFileMulti) {
    bool all = true;
    // shellOpen comes first in the expression, so every file is tried even after one fails. The
    // result is True only if all opened.
    for (const QString &file : files_) all = shellOpen(file) && all;
    return all;
  }
  return shellOpen(nmqFullName);
}

bool TnmqFileMatchEdit::OpenFilePath() {
  bool done = false;
  if (OnOpenFilePath) OnOpenFilePath(this, nmqFullName, done);
  if (done) return false;
  return shellOpen(nmqFilePath);
}

bool TnmqFileMatchEdit::DeleteEntry() {
  bool done = false;
  if (OnDeleteFile) OnDeleteFile(this, nmqFullName, done);
  if (done) return false;
  SetValue(QString());
  // Deriving the info from the cleared value empties the full name, extension, name and folder, so
  // the start folder is lost as well.
  SetFileInfo(Value());
  return true;
}

bool TnmqFileMatchEdit::SelectFile() {
  bool done = false;
  if (OnSelectFile) OnSelectFile(this, nmqFullName, done);
  if (done) return false;
  DoMatch(true);
  update();
  return chooserResult_ == 0;
}

void TnmqFileMatchEdit::UpdateMenuItems(bool hasFile, bool restrict) {
  if (!popupMenu_) return;
  // The menu items are found by caption. New is disabled only when restricted without a file. Open
  // and delete need a non-blank full name, and the open-folder item needs an existing folder.
  EnableMenuItemByCaption(popupMenu_, kNew, !restrict || hasFile);
  EnableMenuItemByCaption(popupMenu_, kOpen, hasFile && !nmqFullName.trimmed().isEmpty());
  EnableMenuItemByCaption(popupMenu_, kDelete, hasFile && !nmqFullName.trimmed().isEmpty());
  if (OnUserExec) EnableMenuItemByCaption(popupMenu_, nmqUserExec, hasFile);
  EnableMenuItemByCaption(popupMenu_, kOpenPath,
                          hasFile && !nmqFilePath.isEmpty() && QDir(nmqFilePath).exists());
}

// Restrict is never set here, so the new-file item is always enabled.
void TnmqFileMatchEdit::PopupMenuPopup() { UpdateMenuItems(!nmqFullName.trimmed().isEmpty(), false); }

void TnmqFileMatchEdit::keyPressEvent(QKeyEvent *event) {
  // Only Shift, Ctrl and Alt are compared, so keypad and meta modifiers do not block the
  // shortcuts.
  const Qt::KeyboardModifiers mods = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
  if (event->key() == Qt::Key_Delete && mods == Qt::ControlModifier) {
    DeleteEntry();
  } else if (event->key() == Qt::Key_F2 && mods == Qt::NoModifier) {
    SelectFile();
  } else if (event->key() == Qt::Key_Y && mods == (Qt::ControlModifier | Qt::AltModifier)) {
    OpenFile();
  } else {
    TnmqMatchEdit::keyPressEvent(event);
    return;
  }
  // Handled keys are accepted and not passed to the base edit.
  event->accept();
}

void TnmqFileMatchEdit::contextMenuEvent(QContextMenuEvent *event) {
  if (!popupMenu_) {
    TnmqMatchEdit::contextMenuEvent(event);
    return;
  }
  // Opened without a nested event loop, as the other controls' menus.
  popupMenu_->popup(event->globalPos());
}
