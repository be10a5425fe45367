// TnmqFileMatchEdit, the lookup edit whose value is a file name, several
// file names or a folder: chosen through the open and save dialogs that
// remember the last file of the form, or through the folder chooser. A
// popup menu (also on an optional bit button) opens the file, runs it,
// opens its folder, clears the entry or chooses another file; every action
// has an event through which the owner takes it over. Paths use "/"; a "\"
// in a given name is read as a separator.
#pragma once

#include <QStringList>
#include <functional>

#include "controls/match_edit.h"
#include "controls/menu_item_list.h"

class QMenu;
class TImageList;
class TStringList;
class TnmqBitBtn;

enum TnmqFileMatchFileModus {
  fmMode_SelectFile, fmMode_SelectFileMulti, fmMode_SaveFile, fmMode_SaveFileAs, fmMode_SelectFolder
};

using TUserExecEvent = std::function<void(QObject *sender, const QString &fileName)>;
// fileName is the edit's nmqFullName; done set True means the owner handled
// the action.
using TOpenFileDlgEvent = std::function<void(QObject *sender, QString &fileName, bool &done)>;

// The open and save dialogs that remember the last file chosen on a form,
// in the shape of the engine's routines; the program installs those. Until
// then the plain open and save dialogs serve, remembering nothing.
using TOpenDialogLastfileProc =
    std::function<void(QObject *form, const QString &caption, const QString &startFolder, QString &chosenFile,
                       bool startInLastFolder, TStringList *list, const QString &keySuffix,
                       const QString &filterDescription, const QString &extension, const QString &fileName)>;
using TSaveDialogLastfileProc =
    std::function<void(QObject *form, const QString &caption, const QString &startFolder, QString &chosenFile,
                       const QString &keySuffix, const QString &filterDescription, const QString &extension,
                       const QString &fileName)>;
void setFileMatchDialogs(TOpenDialogLastfileProc open, TSaveDialogLastfileProc save);
// The open dialog installed (or the plain one), for other choosers.
const TOpenDialogLastfileProc &fileMatchOpenDialog();
// Whether the program installed both dialogs.
bool fileMatchDialogsInstalled();

class TnmqFileMatchEdit : public TnmqMatchEdit {
  Q_OBJECT

 public:
  explicit TnmqFileMatchEdit(QWidget *parent = nullptr);
  ~TnmqFileMatchEdit() override;

  TnmqFileMatchFileModus nmqFileMatchModus = fmMode_SelectFile;
  QString nmqCaption;   // title of the chooser
  QString nmqFileBez;   // description of the file type
  QString nmqFileExt;   // extension of the chosen file (set by the edit)
  QString nmqFileName;  // name part of the chosen file; default name
  QString nmqFilePath;  // folder of the chosen file; start folder, chooser root
  QString nmqFullName;  // full name of the chosen file
  bool nmqFileNameOnly = false;  // Value holds the name part only
  QString nmqLabel;     // suffix of the key of the remembered file
  QString nmqMultiSep = QStringLiteral(",");
  bool nmqFileOpenUseLastPathOnly = false;
  TnmqBitBtn *nmqButton = nullptr;
  QString nmqUserExec;
  TImageList *ImageList = nullptr;

  TUserExecEvent OnUserExec;
  TOpenFileDlgEvent OnOpenFileDlg, OnOpenFile, OnOpenFilePath, OnDeleteFile, OnSelectFile;

  // Builds the popup menu (once, when the edit has none) and sets the glyph.
  void Loaded();
  QMenu *PopupMenu() const { return popupMenu_; }
  // 0 after a file was chosen, -1 when the chooser ended without one, -4
  // while it runs.
  int ChooserResult() const { return chooserResult_; }
  const QStringList &FileList() const { return files_; }
  const QStringList &NameList() const { return names_; }

  QString GetDisplayText() override;
  void PrepareMatch() override;
  // Derives nmqFullName, nmqFileExt, nmqFilePath and nmqFileName from a
  // file text (in multi mode from its first part); the hint shows the full
  // name.
  void SetFileInfo(const QString &fileText);

  virtual bool ExecuteFile();
  virtual bool OpenFileDialog();
  virtual bool OpenFile();
  virtual bool OpenFilePath();
  virtual bool DeleteEntry();
  virtual bool SelectFile();
  virtual void UpdateMenuItems(bool hasFile, bool restrict);
  virtual void PopupMenuPopup();

 protected:
  void keyPressEvent(QKeyEvent *event) override;
  void contextMenuEvent(QContextMenuEvent *event) override;

 private:
  QAction *menuItem(const QString &name, const QString &caption, int shortCut, int image,
                    std::function<void()> run);
  QStringList multiParts(const QString &text) const;

  QStringList files_, names_;
  TnmqMenuItemList menuItems_;
  QMenu *popupMenu_ = nullptr;
  int chooserResult_ = 0;
};

// The rules of the edit on plain values (tests table them).
// The parts of a multi-file text split at sep, trimmed, each put into
// folder unless it already lies there (compared ignoring case).
QStringList fileMatchParts(const QString &text, const QString &sep, const QString &folder);
