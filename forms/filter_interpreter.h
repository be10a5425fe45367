// Filter definitions: ini text stored in kvd_s5010 (skz 10) that describes
// a filter dialog as tab sheets, group boxes and fields. The interpreter
// turns one definition into dynamic controls with their geometry (through
// a builder, so the same code serves the dialog's widgets and plain plans),
// criteria of the filter model, links of the filter connection and
// property rules.
//
// Definition text, in short (section and key names in any letter case):
//   [sheets] count, sheet1 ...         tab sheets, named D.sheetN
//   [groups] count                     group sections group1 ...
//   [groupN] owner top left width fields height caption name visible
//            kind=questions questions default
//   [NquestionJ] caption sql value name description visible
//   [NfieldK] typ name label left top width height Fieldname Tablename sql
//            description SET_UPPER USE_LIKE visible enabled hint empty_Mess
//            default default_matchd default_select default_selectfield
//            operator set_property set_property_condition linefeed, and the
//            keys of the field's kind (1 check box, 2/4 text, mask or
//            lookup edit, 3 compare frame, 5 date frame, 6 spin edit,
//            7 radio button, 8 coloured text panel)
// Text values continue over key#1, key#2 ...; integers may be "0x" hex;
// fractions use the decimal comma. D is the definition name: every control
// is named D.name and every criterion carries D as Prefix.
#pragma once

#include <QRect>
#include <QString>

#include "platform/ui/tcolor.h"

class TDynamicControl;
class TDynamicControlList;
class TFilterConnection;
class TFilterModel;
class TMemoryIniParser;
class TnmqCustomConnection;

enum TDynamicKind {
  dkTabSheet, dkGroupBox, dkLabel, dkPanel, dkRadioButton, dkCheckBox,
  dkEdit, dkMaskEdit, dkSpinEdit, dkDateFrame, dkCompareFrame, dkMatchEdit
};

// The class name of a kind ("TDynamicTabSheet" ...).
QString dynamicClassName(TDynamicKind kind);

// Everything a builder needs to create one control.
struct TDynamicControlSpec {
  TDynamicKind kind = dkEdit;
  QString name;                      // full name
  TDynamicControl *parent = nullptr; // sheet of a group box, group box of a field
  QString caption;                   // caption, label or panel text
  QRect bounds;
  bool threeState = false;           // check box
  int radioIndex = -1;               // radio button: index in its set
  QString passwordChar;              // text edit
  QString editMask;                  // mask edit, ready for the edit
  double minValue = 0, maxValue = 0; // spin edit, compare frame
  bool singleDateMode = false;       // date frame
  // Lookup edit.
  QString match, matchMulti, matchSpec, matchFilter;
  bool forceDialog = true, disableEditor = false, acceptNoMatch = true;
  // Panel.
  TColor color = clBtnFace, fontColor = clWindowText;
};

// Where the interpreter builds: the dialog's list of controls and the
// creation of one control of a kind. The dialog implements it with
// widgets; TPlainFilterBuilder without.
class TDynamicFormBuilder {
 public:
  virtual ~TDynamicFormBuilder() = default;
  virtual TDynamicControlList &Controls() = 0;
  // A new control (not yet in the list) built from its description.
  virtual TDynamicControl *CreateControl(const TDynamicControlSpec &spec) = 0;
};

// Builds TPlainDynamicControl objects into a list of its own.
class TPlainFilterBuilder : public TDynamicFormBuilder {
 public:
  TPlainFilterBuilder();
  ~TPlainFilterBuilder() override;
  TDynamicControlList &Controls() override { return *controls_; }
  TDynamicControl *CreateControl(const TDynamicControlSpec &spec) override;

 private:
  TDynamicControlList *controls_;
};

// The description rule of a field or question section: "description"
// (default "<kein Eintrag>"); only blank continuation lines give "."; "<kein
// Eintrag>" gives empty; empty is replaced by label, caption, then the
// name key, the first that is not empty.
QString filterFieldDescription(const TMemoryIniParser &ini, const QString &section, const QString &label);

// The dialog's outer height for its group boxes: the lowest bottom of a
// group box plus the top panel, bottom panel and status bar (41, 56, 20)
// and 64; -1 when there is no group box with a bottom and right edge
// above 0.
int FitHeight(const TDynamicControlList &controls);

// Reads the definition named name (compared upper-cased, bound as a
// parameter) from kvd_s5010 with skz 10 into text. False for a blank name,
// when no row is found or its layout is empty.
bool LoadFilterDefinition(TnmqCustomConnection *server, const QString &name, QString &text);

class TIniFilterInterpreter {
 public:
  TIniFilterInterpreter(TFilterModel *model, TFilterConnection *connection, TDynamicFormBuilder *form,
                        TnmqCustomConnection *server)
      : model_(model), connection_(connection), form_(form), server_(server) {}

  // Builds the definition text under the name into form, model and
  // connection. False without model, connection or form, and false without
  // building anything when the definition has no sheet. Unless append, the
  // form's controls are cleared first.
  bool Interpret(const QString &definitionText, const QString &definitionName, bool append);

 private:
  TFilterModel *model_;
  TFilterConnection *connection_;
  TDynamicFormBuilder *form_;
  TnmqCustomConnection *server_;
};
