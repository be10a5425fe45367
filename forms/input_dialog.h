// TnmqInputDialog: a component without a window of its own that holds a
// list of typed input items and, when executed, builds a modal dialog from
// them: one or two columns of titled groups, the values optionally loaded
// from and written back to a datasource, required entries checked. The
// items keep their values between executions, so a caller sets values with
// SetValue, executes, and reads them with GetValue.
//
//   input_dialog.cpp          items, collection, values by name
//   input_dialog_data.cpp     the exchange with the datasource, Execute
//   input_dialog_form.cpp     the dialog form built at run time
//   input_dialog_editors.cpp  one editor per kind, and reading it back
//   input_dialog_placement.*  the pure placement arithmetic
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "controls/control_interfaces.h"
#include "forms/input_dialog_placement.h"
#include "platform/date_time.h"
#include "platform/variant.h"
#include "controls/match_style.h"

class QDialog;
class TnmqCustomConnection;
class TnmqDatasource;
class TnmqInputControls;
class TnmqInputDialog;

enum TnmqDlgControlType {
  dctEdit, dctCurrency, dctMatchEdit, dctSpinEdit, dctFloatSpinEdit, dctDate, dctDateTime, dctTime,
  dctCheckBox, dctRadioButton, dctLabel, dctMemo, dctFBMatchEdit, dctFileSelect, dctButton
};
enum TnmqTriBoolean { tbTrue, tbFalse, tbDefault };
using TnmqInputMatchStyle = TMatchStyle;

// Options of one item. For dctMatchEdit, EditMask names the datasource
// field that receives the key value.
struct TnmqDlgControlProperties {
  QString EditMask;
  int Height = 0;  // memo height, used from 22 on
  bool MatchAllSelectable = false;
  QString MatchDefaultValue;
  QString MatchDefCode;
  TnmqTriBoolean MatchFBFilter = tbDefault;
  QString MatchFilter;
  QString MatchKeyField;
  TnmqInputMatchStyle MatchStyle = mtstyl_MatchDialog;
  TDateTime MaxDate;
  TDateTime MinDate;
  int MaxLength = 0;
  double MaxValue = 0;
  double MinValue = 0;
};

// One input item; owned by its collection.
class TnmqInputControl {
 public:
  explicit TnmqInputControl(TnmqInputControls *collection);

  QString Caption;  // label text; the check box's or radio button's own text
  TnmqDlgColumn Column = dcLeft;
  TnmqDlgControlType ControlType = dctEdit;
  QString EmptyMessage;  // when set the entry is required and this is the error
  QString FieldName;
  QString Hint;
  Variant KeyValue;
  QString Panel;
  Variant Value;

  QString Name() const { return name_; }
  // Stores the name trimmed. Raises "Eigenschaft Name darf nicht leer
  // sein" for a blank name and "Ein Control mit dem Namen %s existiert
  // bereits." when another item of the collection has it.
  void SetName(const QString &name);
  int Width() const { return width_; }
  void SetWidth(int width) { width_ = normalizedInputWidth(width); }
  TnmqDlgControlProperties &Properties() { return properties_; }
  const TnmqDlgControlProperties &Properties() const { return properties_; }
  TnmqInputControls *Collection() const { return collection_; }
  // "[panel] name", with "<Links> " or "<Rechts> " in front in two-column style.
  QString DisplayName() const;
  // The kinds with a label left of the editor.
  bool HasLabel() const;
  bool IsDateKind() const { return ControlType >= dctDate && ControlType <= dctTime; }

 private:
  TnmqInputControls *collection_;
  QString name_;
  int width_ = 0;
  TnmqDlgControlProperties properties_;
};

// The dialog's items, in collection order.
class TnmqInputControls {
 public:
  explicit TnmqInputControls(TnmqInputDialog *owner) : owner_(owner) {}
  TnmqInputDialog *Owner() const { return owner_; }
  // A new item named "InputControl" and the first free number from 1.
  TnmqInputControl *Add();
  int Count() const { return int(items_.size()); }
  TnmqInputControl *Items(int index) const { return items_.at(size_t(index)).get(); }
  // The item of that name (ignoring case, as component names compare), else null.
  TnmqInputControl *FindByName(const QString &name) const;
  void Delete(int index);
  void Clear() { items_.clear(); }

 private:
  TnmqInputDialog *owner_;
  std::vector<std::unique_ptr<TnmqInputControl>> items_;
};

class TnmqInputDialog : public QObject, public TnmqConnectedControl {
  Q_OBJECT

 public:
  using TNotifyEvent = std::function<void(QObject *sender)>;
  using TInputControlEvent = std::function<void(TnmqInputControl *sender)>;

  explicit TnmqInputDialog(QObject *owner = nullptr);
  ~TnmqInputDialog() override;

  TnmqDlgButtonStyle ButtonStyle = dbsBottom;
  QString Caption;
  TnmqDlgColumnStyle ColumnStyle = dcsSingle;
  bool ShowHelpButton = false;
  bool ShowCancelButton = true;
  int Width = 260;
  TInputControlEvent OnButtonClick;  // dctButton items, the item as sender
  TNotifyEvent OnHelp;

  TnmqInputControls &Controls() { return controls_; }
  const TnmqInputControls &Controls() const { return controls_; }
  // Both are forgotten when the component is freed.
  TnmqCustomConnection *Connection() const;
  void SetConnection(TnmqCustomConnection *connection);
  TnmqDatasource *Datasource() const;
  void SetDatasource(TnmqDatasource *datasource);
  void SetFormConnection(QObject *connection) override;

  // Loads the values from the datasource, builds the dialog, shows it
  // modally through the UI service and, with Ok, reads the editors back
  // and writes the values into the datasource. True when Ok was chosen.
  // The built form is freed in every case; an exception while building it
  // passes on.
  bool Execute();
  // The Value of the named item; an unknown name raises "Ein Control mit
  // dem Namen %s existiert nicht.".
  Variant GetValue(const QString &name) const;
  void SetValue(const QString &name, const Variant &value);
  // The built form while Execute runs, else null.
  QDialog *Form() const;
  // The built form's name: the owner form's name, "_" and the dialog's
  // name when the owner is a form and the dialog has a name; else empty.
  QString FormName() const;

 private:
  TnmqInputControl &itemByName(const QString &name) const;
  void loadFromDatasource();
  void writeToDatasource();
  void readEditors();

  TnmqInputControls controls_;
  QPointer<TnmqCustomConnection> connection_;
  QPointer<TnmqDatasource> datasource_;
  QPointer<QDialog> form_;
};
