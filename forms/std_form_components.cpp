// The standard form's work on its components: wiring them after the
// initialisation, the layouts of grids and tree lists, the form dictionary
// (kvd_s0141), images, display locking, the panel arrangement, and the
// display of date cells.
#include <QLabel>
#include <QMenu>

#include "controls/bit_btn.h"
#include "controls/control_interfaces.h"
#include "controls/actions.h"
#include "controls/control_walkers.h"
#include "controls/db_grid.h"
#include "controls/panels.h"
#include "controls/small_controls.h"
#include "controls/splitter.h"
#include "data/client_dataset.h"
#include "data/custom_connection.h"
#include "data/data_request.h"
#include "data/datasource.h"
#include "data/default_connection.h"
#include "data/record_copy.h"
#include "data/sql_surgery.h"
#include "data/temp_datasource.h"
#include "data/user_layouts.h"
#include "forms/date_cells.h"
#include "forms/std_form.h"
#include "foundation/context_values.h"
#include "foundation/date_parsing.h"
#include "foundation/date_routines.h"
#include "foundation/message_output.h"
#include "platform/image_list.h"

namespace {

bool isNamed(const QWidget *w, const char *name) { return w->objectName() == QLatin1String(name); }

bool dictionaryOn() { return gloParamBool(QStringLiteral("GloCheckFormularDictionary"), false); }

int tagOf(const QWidget *w) { return w->property("Tag").toInt(); }

}  // namespace

// --- Wiring ---------------------------------------------------------------------------

void TfrmnmqStdForm::InitComponents() {
  // Rebuilt on every call, so calling InitComponents again does not list a grid twice.
  gridList_.clear();
  const QString iniFile = gloParamStr(QStringLiteral("GloInifile"));
  auto *images = qobject_cast<TImageList *>(params_.IconsSmall);
  // findChildren is recursive, so nested components are reached too. Each component is first
  // offered to InitComponent. Setting done there skips all base wiring for that component,
  // including the connection wiring further down.
  for (QObject *component : findChildren<QObject *>()) {
    bool done = false;
    InitComponent(component, done);
    if (done) continue;
    auto *widget = qobject_cast<QWidget *>(component);
    if (auto *ds = qobject_cast<TnmqDatasource *>(component)) {
      ds->setProperty("ObjCode", params_.ObjectCode);
    } else if (auto *splitter = qobject_cast<TnmqSplitter *>(component)) {
      // A hidden splitter keeps no position.
      if (splitter->isHidden())
        splitter->SetIniFileName(QString());
      else if (splitter->IniFileName().isEmpty())
        splitter->SetIniFileName(iniFile);
    } else if (auto *list = dynamic_cast<TnmqListControl *>(component)) {
      // List controls without their own ini file take the global one and the small icons. Only
      // plain grids, not tree lists, go into gridList_.
      if (list->IniFileName().isEmpty()) list->SetIniFileName(iniFile);
      list->SetImageList(images);
      if (!list->IsTreeList()) {
        gridList_.append(widget);
        // gList and gMatchFilterGrid keep their own options. InitForForm gets false for them and
        // their date columns are left alone.
        const bool ownOptions = isNamed(widget, "gList") || isNamed(widget, "gMatchFilterGrid");
        list->InitForForm(!ownOptions);
        if (auto *grid = qobject_cast<TnmqDBGrid *>(widget)) {
          if (!ownOptions) InitDateColumns(grid);
          // Dropping the earlier connection first means a repeated InitComponents still calls
          // GridFocusChanged only once per focus change.
          QObject::disconnect(grid, &TnmqDBGrid::focusedRecordChanged, this, nullptr);
          connect(grid, &TnmqDBGrid::focusedRecordChanged, this, [this, grid] { GridFocusChanged(grid); });
        }
      }
    } else if (auto *menu = qobject_cast<QMenu *>(component)) {
      ApplyMenuImages(menu, images);
    } else if (auto *label = qobject_cast<TnmqLabel *>(component)) {
      label->setFrameStyle(QFrame::NoFrame);
      // Only the family follows the form's font. The label's size and style stay as they are.
      label->GetFont().setFamily(font().family());
      label->ApplyFont();
    } else if (qobject_cast<QLabel *>(component) || qobject_cast<TnmqBitBtn *>(component)) {
      // A component that matched TnmqLabel above takes that branch and not this one.
      QFont own = widget->font();
      own.setFamily(font().family());
      widget->setFont(own);
    }
    // Without a custom connection, only the per-type work above is done for this component.
    if (!CustomConnection()) continue;
    // Unnamed client datasets are left untouched. Named ones get the form's connection as remote
    // server, and "p0" as provider when they have none.
    if (auto *dataSet = qobject_cast<TnmqClientDataSet *>(component); dataSet && !dataSet->objectName().isEmpty()) {
      if (dataSet->RemoteServer() != CustomConnection()) dataSet->SetRemoteServer(CustomConnection());
      if (dataSet->ProviderName().isEmpty()) dataSet->SetProviderName(QStringLiteral("p0"));
    } else if (auto *connected = dynamic_cast<TnmqConnectedControl *>(component)) {
      connected->SetFormConnection(connection_);
    }
  }
}

// The default wires nothing and leaves done false, so the base wiring runs. Derived forms override
// it to take a component over.
void TfrmnmqStdForm::InitComponent(QObject *, bool &) {}
void TfrmnmqStdForm::GridFocusChanged(QWidget *) {}

// Replaces every column's OnGetDisplayText, overwriting any handler set earlier. The field type is
// checked per cell at display time, not here.
void TfrmnmqStdForm::InitDateColumns(TnmqDBGrid *grid) {
  for (int i = 0; i < grid->ColumnCount(); ++i)
    grid->Columns(i)->OnGetDisplayText = [](TnmqGridColumn *, TField *field, QString &text) {
      if (IsDateTimeField(field)) text = dateCellDisplayText(text);
    };
}

// --- Layouts ------------------------------------------------------------------------------

void TfrmnmqStdForm::RestoreLayouts(bool fromIni) {
  // Ini layouts are restored only after the walk, and only when fromIni is set.
  QList<TnmqListControl *> remembered;
  for (QWidget *w : findChildren<QWidget *>()) {
    auto *list = dynamic_cast<TnmqListControl *>(w);
    if (!list) continue;
    const bool tree = list->IsTreeList();
    // Tree lists named gTreeList and grids named gList or gMatchFilterGrid are skipped entirely.
    if (tree ? isNamed(w, "gTreeList") : (isNamed(w, "gList") || isNamed(w, "gMatchFilterGrid"))) continue;
    // In frmMatchDlg, the match grid or tree keeps its current layout as the start layout that
    // RestoreDefaultLayout goes back to. It then loads the user layout of kind 2 for LayoutCode.
    // An empty result leaves the layout unchanged. These controls never take an ini layout.
    if (objectName() == QLatin1String("frmMatchDlg") && isNamed(w, tree ? "tvMatch" : "gMatch")) {
      (tree ? StartTreeLayout : StartGridLayout) = list->LayoutText();
      if (LayoutCode.isEmpty()) continue;
      QString layout;
      loadUserLayout(DefaultConnection(), 2, LayoutCode, QString(), params_.ObjectSID, params_.S17Sid, QString(),
                     QStringLiteral("layout"), layout);
      if (!layout.isEmpty()) list->SetLayoutText(layout);
    } else if (!list->IniFileName().isEmpty()) {
      remembered.append(list);
    }
  }
  if (fromIni)
    for (TnmqListControl *list : remembered) list->RestoreLayoutFromIni();
}

// Unlike RestoreLayouts, skips no names: every list control with an ini file name stores its
// layout.
void TfrmnmqStdForm::StoreLayouts() {
  for (QWidget *w : findChildren<QWidget *>())
    if (auto *list = dynamic_cast<TnmqListControl *>(w); list && !list->IniFileName().isEmpty()) list->StoreLayoutToIni();
}

bool TfrmnmqStdForm::SaveLayoutAsUserDefault(TnmqCustomConnection *connection, QWidget *grid, bool showMessage,
                                             const QString &name1, const QString &name2, const QString &code, int kind,
                                             QWidget *treeList) {
  // The grid is the source when it is given and not hidden, otherwise the tree list. When neither
  // is a list control, empty text is saved.
  auto *source = dynamic_cast<TnmqListControl *>(grid && !grid->isHidden() ? grid : treeList);
  const QString text = source ? source->LayoutText() : QString();
  const bool saved = saveUserLayout(connection, kind, code, text, name1, name2);
  if (showMessage)
    showInfo(saved ? QStringLiteral("Die Tabellenansicht wurde als Standard für den aktuellen Nutzer gespeichert.")
                   : QStringLiteral("Die Tabellenansicht wurde NICHT als Standard für den aktuellen Nutzer gespeichert."));
  return saved;
}

bool TfrmnmqStdForm::RestoreDefaultLayout(TnmqCustomConnection *connection, QWidget *grid, const QString &name1,
                                          const QString &name2, const QString &code, int kind, QWidget *treeList) {
  // Saving empty text under the same key clears the user's default. The shown control is then
  // reset to the start layout RestoreLayouts captured, whatever the save returned.
  const bool saved = saveUserLayout(connection, kind, code, QString(), name1, name2);
  const bool gridShown = grid && !grid->isHidden();
  if (auto *target = dynamic_cast<TnmqListControl *>(gridShown ? grid : treeList))
    target->SetLayoutText(gridShown ? StartGridLayout : StartTreeLayout);
  return saved;
}

// --- Form dictionary -------------------------------------------------------------------------

void TfrmnmqStdForm::LoadFormDictionary(bool force) {
  // Runs once per form unless force is set. It does nothing while the global dictionary switch is
  // off.
  if (!dictionaryOn() || (dictionaryLoaded_ && !force)) return;
  TempDatasource dictionary(DefaultConnection());
  // The form's base name is compared in upper case against upper(FORM_NAME).
  const bool rows = data_request_params_exists(
      dictionary.get(), QStringLiteral("select * from kvd_s0141 \r\nwhere \r\n upper(FORM_NAME) = :FORM_NAME "),
      QStringLiteral("Formular-Dictionary"), FormBaseName().toUpper());
  // With no rows, the earlier lists and colours stay as they were, yet the dictionary still counts
  // as loaded.
  if (rows) {
    // Gives each previously listed control back the colour saved in its Tag before the lists are
    // rebuilt.
    for (const QPointer<QWidget> &control : dictAll_)
      if (control) ctrlSetColor(control, tagOf(control), clWindowText);
    for (auto *list : {&dictAll_, &dictRecommended_, &dictMandatory_, &dictReadOnly_, &dictHidden_}) list->clear();
    for (dictionary->first(); !dictionary->eof(); dictionary->next()) {
      // Names are trimmed. Rows naming no control on the form are skipped.
      QWidget *control = FindControlByName(this, dictionary->asString(QStringLiteral("ctrl_name")).trimmed());
      if (!control) continue;
      dictAll_.append(control);
      // The control's current colour is saved in Tag, so a later reload can restore it.
      control->setProperty("Tag", ctrlGetColor(control));
      // pflicht_modus 1 marks a control as recommended, 2 as mandatory. Other values place it only
      // in dictAll_.
      const int mandatory = dictionary->AsInteger(QStringLiteral("pflicht_modus"));
      if (mandatory == 1) dictRecommended_.append(control);
      if (mandatory == 2) dictMandatory_.append(control);
      // A forced reload shows every listed control again, so ApplyFormDictionary starts from
      // visible controls.
      if (force) ctrlSetVisible(control, true);
      ctrlEnable(control, detailsEnabled_);
      // visible_modus -1 means read-only and 0 means hidden.
      const int visible = dictionary->AsInteger(QStringLiteral("visible_modus"));
      if (visible == -1) dictReadOnly_.append(control);
      if (visible == 0) dictHidden_.append(control);
    }
  }
  dictionaryLoaded_ = true;
}

// Disables, hides and colours the controls that LoadFormDictionary collected. Entries whose
// control has been destroyed are skipped through their null QPointer.
void TfrmnmqStdForm::ApplyFormDictionary() {
  if (!dictionaryOn()) return;
  for (const QPointer<QWidget> &c : dictReadOnly_)
    if (c) ctrlEnable(c, false);
  for (const QPointer<QWidget> &c : dictHidden_)
    if (c) ctrlSetVisible(c, false);
  for (const QPointer<QWidget> &c : dictRecommended_)
    if (c) ctrlSetColor(c, gloParamInt(QStringLiteral("GloSollColor")), clWindowText);
  for (const QPointer<QWidget> &c : dictMandatory_)
    if (c) ctrlSetColor(c, gloParamInt(QStringLiteral("GloPflichtColor")), clWindowText);
}

// --- Images and display lock ----------------------------------------------------------------------

TImageList *TfrmnmqStdForm::ResolveImageList() {
  // Order of lookup: the explicitly set list, then the form's own IconsSmall, then the IconsSmall
  // of a direct parent that is a standard form.
  if (imageList_) return imageList_;
  if (auto *own = qobject_cast<TImageList *>(params_.IconsSmall)) return own;
  if (auto *owner = dynamic_cast<TfrmnmqStdForm *>(parentWidget()))
    return qobject_cast<TImageList *>(owner->nmqStdFormParamsObj().IconsSmall);
  return nullptr;
}

bool TfrmnmqStdForm::GetImageBitmap(int index, QPixmap &bitmap, TImageList *imageList) {
  // Falls back only to the form's own IconsSmall, not to the parent form's.
  TImageList *list = imageList ? imageList : qobject_cast<TImageList *>(params_.IconsSmall);
  if (!list) return false;
  bitmap = QPixmap();
  return list->GetBitmap(index, bitmap);
}

// Not counted: the first UnlockUpdate re-enables updates even after nested LockUpdate calls.
bool TfrmnmqStdForm::LockUpdate() {
  setUpdatesEnabled(false);
  return true;
}

void TfrmnmqStdForm::UnlockUpdate() { setUpdatesEnabled(true); }

// --- Panel arrangement (both modes stay off in this system) -----------------------------------------

namespace {

// Walks up from the clicked panel itself to the nearest TnmqPanel allowed to move, or to hide,
// depending on moveMode.
TnmqPanel *arrangedPanel(TnmqPanel *panel, bool moveMode) {
  for (QWidget *w = panel; w; w = w->parentWidget()) {
    auto *candidate = qobject_cast<TnmqPanel *>(w);
    if (candidate && (moveMode ? candidate->CanMove : candidate->CanHide)) return candidate;
  }
  return nullptr;
}

void colourPanels(TnmqPanel *panel, TColor color) {
  setWidgetColor(panel, color);
  for (TnmqPanel *inner : panel->findChildren<TnmqPanel *>()) setWidgetColor(inner, color);
}

}  // namespace

void TfrmnmqStdForm::PanelClicked(TnmqPanel *panel, Qt::MouseButton button) {
  // When both modes are on, the target is chosen by CanMove but the hide branch runs.
  if (!PanelMoveMode && !PanelHideMode) return;
  TnmqPanel *target = arrangedPanel(panel, PanelMoveMode);
  if (!target) return;
  if (PanelHideMode) {
    // A panel that is open and not marked collapsed collapses to height 0 and turns red. Otherwise
    // it reopens to its LoadedSize height in button face.
    const bool collapse = target->height() > 0 && target->property("nmqCollapsed").toBool() == false;
    target->setProperty("nmqCollapsed", collapse);
    target->resize(target->width(), collapse ? 0 : target->LoadedSize().height());
    colourPanels(target, collapse ? clRed : clBtnFace);
    return;
  }
  // The first click picks the panel, remembers its colour and marks it olive. A left click on
  // another panel moves the picked one to that panel's parent, stacked under it and tabbing before
  // it. Any other click keeps the pick.
  if (!pickedPanel_) {
    pickedPanel_ = target;
    pickedColor_ = widgetColor(target);
    setWidgetColor(target, clOlive);
  } else if (button == Qt::LeftButton && target != pickedPanel_) {
    pickedPanel_->setParent(target->parentWidget());
    pickedPanel_->stackUnder(target);
    QWidget::setTabOrder(pickedPanel_, target);
    pickedPanel_->show();
    setWidgetColor(pickedPanel_, pickedColor_);
    pickedPanel_ = nullptr;
  }
}

// In move mode a picked panel becomes the scroll box's content, and QScrollArea takes ownership of
// it.
void TfrmnmqStdForm::ScrollBoxClicked(TnmqScrollBox *scrollBox, Qt::MouseButton) {
  if (!PanelMoveMode || !pickedPanel_ || !scrollBox) return;
  scrollBox->setWidget(pickedPanel_);
  scrollBox->setWidgetResizable(true);
  setWidgetColor(pickedPanel_, pickedColor_);
  pickedPanel_ = nullptr;
}

// --- Date cells ---------------------------------------------------------------------

QString dateCellDisplayText(const QString &text) {
  try {
    // When validDateEx returns 0 for the parsed German-format date, the cell shows empty. Any
    // other date keeps its text.
    return validDateEx(strToDateDE(text)) == 0 ? QString() : text;
  } catch (const Exception &) {
    return text;  // no date: shown as it is
  }
}
