// The filter dialog's window and its widget controls.
#include "forms/dynamic_form.h"

#include <QGroupBox>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>

#include "controls/bit_btn.h"
#include "controls/check_edit.h"
#include "controls/control_walkers.h"
#include "controls/date_edit.h"
#include "controls/mask_edit.h"
#include "controls/match_edit.h"
#include "controls/nmq_edit.h"
#include "controls/page_control.h"
#include "controls/panels.h"
#include "controls/small_controls.h"
#include "controls/spin_edit.h"
#include "forms/edit_frames.h"
#include "forms/filter_connection.h"
#include "forms/filter_dialog_run.h"
#include "forms/filter_dynamic_controls.h"
#include "forms/filter_model.h"
#include "forms/property_storer_xml.h"
#include "forms/widget_place.h"
#include "foundation/date_parsing.h"
#include "foundation/date_routines.h"
#include "foundation/file_routines.h"
#include "foundation/message_output.h"
#include "foundation/process_routines.h"
#include "platform/control_align.h"
#include "platform/control_anchors.h"
#include "platform/string_list.h"
#include "platform/ui_service.h"

namespace {

const char *const kOperators[] = {"", "=", ">", ">=", "<", "<=", "<>"};

int operatorCode(const QString &text) {
  for (int i = 1; i <= 6; ++i)
    if (text.trimmed().compare(QLatin1String(kOperators[i]), Qt::CaseInsensitive) == 0) return i;
  return 0;
}

QString dateText(TDateTime date) { return validDate(date) ? dateToStr(date) : QString(); }

// A date value, or a text that reads as a valid date; 0 for anything else.
TDateTime dateOf(const Variant &value) {
  if (value.VarType() == varDate || value.VarType() == varDouble) return validDate(value.ToDouble());
  return validDate(strToDateDE(value.ToString().trimmed()));
}

// One dynamic control over its widget; the kind decides how "value" maps.
class TWidgetDynamicControl : public TDynamicControl {
 public:
  TWidgetDynamicControl(TDynamicKind kind, const QString &name, QWidget *control)
      : TDynamicControl(name), Kind(kind), Control(control), alive_(control) {}
  // Sheets and group boxes take their fields' widgets with them.
  ~TWidgetDynamicControl() override {
    EventsEnabled = RulesEnabled = false;
    if (alive_) alive_->disconnect();
    delete alive_.data();
  }

  TDynamicKind Kind;
  QWidget *Control;
  QWidget *LabelControl = nullptr;
  int RadioIndex = -1;
  TMatchEditState Match;
  QString MatchFilter;
  TDynamicForm *Form = nullptr;
  QPointer<QWidget> alive_;

  template <class W>
  W *as() const {
    return static_cast<W *>(Control);
  }

  QString ClassName() const override { return dynamicClassName(Kind); }
  bool GetEnabled() const override { return Control->isEnabled(); }
  void SetEnabled(bool on) override {
    if (auto *e = dynamic_cast<TnmqEnableControl *>(Control)) e->SetControlEnabled(on);
    Control->setEnabled(on);
  }
  bool Visible() const override { return !Control->isHidden(); }
  void SetVisible(bool on) override {
    Control->setVisible(on);
    if (LabelControl) LabelControl->setVisible(on);
  }
  QRect Bounds() const override { return Control->geometry(); }
  void SetBounds(const QRect &bounds) override { Control->setGeometry(bounds); }
  QString Hint() const override { return Control->toolTip(); }
  void SetHint(const QString &hint) override { Control->setToolTip(hint); }

  bool LabelText(QString &text) const override {
    switch (Kind) {
      case dkTabSheet: {
        auto *pages = qobject_cast<QTabWidget *>(Control->parentWidget() ? Control->parentWidget()->parentWidget() : nullptr);
        text = pages ? pages->tabText(pages->indexOf(Control)) : Control->windowTitle();
        return true;
      }
      case dkGroupBox: text = as<QGroupBox>()->title(); return true;
      case dkLabel: text = as<QLabel>()->text(); return true;
      case dkPanel: text = as<QPlainTextEdit>()->toPlainText(); return true;
      case dkRadioButton:
      case dkCheckBox: text = as<QAbstractButton>()->text(); return true;
      case dkDateFrame: text = as<TfDateeditFrame>()->nmqCaptionLabel(); return true;
      case dkCompareFrame: text = as<TfCompareeditFrame>()->nmqCaptionLabel(); return true;
      case dkMatchEdit: text = as<TfMatcheditFrame>()->nmqCaptionLabel(); return true;
      default:
        if (auto *label = qobject_cast<QLabel *>(LabelControl)) {
          text = label->text();
          return true;
        }
        return false;
    }
  }

  void SetLabelText(const QString &text) override {
    switch (Kind) {
      case dkTabSheet:
        if (auto *pages = qobject_cast<QTabWidget *>(Control->parentWidget() ? Control->parentWidget()->parentWidget() : nullptr))
          pages->setTabText(pages->indexOf(Control), text);
        Control->setWindowTitle(text);
        break;
      case dkGroupBox: as<QGroupBox>()->setTitle(text); break;
      case dkLabel: as<QLabel>()->setText(text); break;
      case dkPanel: as<QPlainTextEdit>()->setPlainText(text); break;
      case dkRadioButton:
      case dkCheckBox: as<QAbstractButton>()->setText(text); break;
      case dkDateFrame: as<TfDateeditFrame>()->SetnmqCaptionLabel(text); break;
      case dkCompareFrame: as<TfCompareeditFrame>()->SetnmqCaptionLabel(text); break;
      case dkMatchEdit: as<TfMatcheditFrame>()->SetnmqCaptionLabel(text); break;
      default:
        if (auto *label = qobject_cast<QLabel *>(LabelControl)) label->setText(text);
    }
  }

  bool IsEmpty() const override {
    switch (Kind) {
      case dkLabel: return as<QLabel>()->text().isEmpty();
      case dkCheckBox: return as<QCheckBox>()->checkState() == Qt::PartiallyChecked;
      case dkEdit:
      case dkMaskEdit: return as<QLineEdit>()->text().isEmpty();
      case dkSpinEdit: return as<TnmqSpinEdit>()->lineEdit()->text().trimmed().isEmpty();
      case dkCompareFrame: return as<TfCompareeditFrame>()->edValue->lineEdit()->text().trimmed().isEmpty();
      case dkDateFrame: {
        auto *f = as<TfDateeditFrame>();
        if (f->SingleDateEditMode()) return f->nmqZRVon() == 0;
        return f->nmqZRVon() == 0 && f->nmqZRBis() == 0;
      }
      case dkMatchEdit: return as<TfMatcheditFrame>()->Value().isEmpty();
      default: return false;
    }
  }

  void SetProperty(const QString &name, const Variant &value) override {
    const QString n = name.toLower();
    if (n != QLatin1String("value") && n != QLatin1String("compareoperator") && n != QLatin1String("datefrom") &&
        n != QLatin1String("dateto") && n != QLatin1String("minvalue") && n != QLatin1String("maxvalue"))
      return TDynamicControl::SetProperty(name, value);
    int number = 0;
    const bool numeric = dynamicValueNumber(value, number);
    switch (Kind) {
      case dkRadioButton:
        if (n == QLatin1String("value")) as<QRadioButton>()->setChecked((numeric ? number : -1) >= 0);
        break;
      case dkCheckBox:
        if (n == QLatin1String("value")) {
          if (value.VarType() == varBoolean) number = value.ToBool() ? 1 : 0;
          else if (!numeric) number = 0;
          as<QCheckBox>()->setCheckState(number >= 1 ? Qt::Checked : number < 0 ? Qt::PartiallyChecked : Qt::Unchecked);
        }
        break;
      case dkEdit:
      case dkMaskEdit:
        if (n == QLatin1String("value")) as<QLineEdit>()->setText(value.ToString());
        break;
      case dkSpinEdit: {
        auto *spin = as<TnmqSpinEdit>();
        if (n == QLatin1String("minvalue")) spin->Properties().MinValue = value.ToDouble();
        else if (n == QLatin1String("maxvalue")) spin->Properties().MaxValue = value.ToDouble();
        else spin->SetValue(value.ToString().trimmed().isEmpty() ? Variant::Null() : Variant(value.ToString().toDouble()));
        break;
      }
      case dkCompareFrame: {
        auto *f = as<TfCompareeditFrame>();
        if (n == QLatin1String("minvalue")) f->edValue->Properties().MinValue = value.ToDouble();
        else if (n == QLatin1String("maxvalue")) f->edValue->Properties().MaxValue = value.ToDouble();
        else if (n == QLatin1String("compareoperator"))
          f->SetOperatorType(static_cast<TCompareOperatorType>(operatorCode(value.ToString())));
        else f->SetValue(value.ToString());
        break;
      }
      case dkDateFrame: {
        auto *f = as<TfDateeditFrame>();
        if (n == QLatin1String("datefrom")) f->edZRVon->SetDateValue(dateOf(value));
        else if (n == QLatin1String("dateto")) f->edZRBis->SetDateValue(dateOf(value));
        else if (n == QLatin1String("value")) {
          const QString text = value.ToString();
          const TDateTime from = dateOf(Variant(text.section(QLatin1Char(';'), 0, 0)));
          const TDateTime to = dateOf(Variant(text.section(QLatin1Char(';'), 1, 1)));
          if (from) f->edZRVon->SetDateValue(from);
          if (to) f->edZRBis->SetDateValue(to);
        }
        break;
      }
      case dkMatchEdit:
        if (n == QLatin1String("value")) {
          auto *f = as<TfMatcheditFrame>();
          f->ed1->SetValue(value.ToString().section(QLatin1Char(';'), 0, 0));
          f->MatchControl()->ResultValue = value.ToString();
          Match.Matched = !value.ToString().isEmpty();
          Match.Text = f->Text();
          ReportChange();
        }
        break;
      default: break;
    }
  }

  void GetProperty(const QString &name, Variant &value) const override {
    TDynamicControl::GetProperty(name, value);
    if (!value.IsEmpty()) return;
    const QString n = name.toLower();
    switch (Kind) {
      case dkRadioButton:
        if (n == QLatin1String("value")) value = Variant(as<QRadioButton>()->isChecked() ? RadioIndex : -2);
        break;
      case dkCheckBox:
        if (n == QLatin1String("value")) {
          const Qt::CheckState s = as<QCheckBox>()->checkState();
          value = Variant(s == Qt::Checked ? 1 : s == Qt::PartiallyChecked ? -1 : 0);
        }
        break;
      case dkEdit:
      case dkMaskEdit:
        if (n == QLatin1String("value")) value = Variant(as<QLineEdit>()->text());
        break;
      case dkSpinEdit:
        if (n == QLatin1String("value")) value = Variant(as<TnmqSpinEdit>()->lineEdit()->text().trimmed());
        break;
      case dkCompareFrame: {
        auto *f = as<TfCompareeditFrame>();
        if (n == QLatin1String("value")) value = Variant(f->Value());
        else if (n == QLatin1String("compareoperator")) value = Variant(QString::fromLatin1(kOperators[f->OperatorType()]));
        break;
      }
      case dkDateFrame: {
        auto *f = as<TfDateeditFrame>();
        if (n == QLatin1String("datefrom")) value = Variant(dateText(f->nmqZRVon()));
        else if (n == QLatin1String("dateto")) value = Variant(dateText(f->nmqZRBis()));
        else if (n == QLatin1String("value"))
          value = Variant(dateText(f->nmqZRVon()) + QLatin1Char(';') + dateText(f->nmqZRBis()));
        break;
      }
      case dkMatchEdit: {
        auto *f = as<TfMatcheditFrame>();
        const QString result = f->Value();
        if (n == QLatin1String("value")) value = Variant(result);
        else if (n == QLatin1String("values") && !result.isEmpty() && !Match.MatchSpec.isEmpty() &&
                 Match.MultiTemplate.isEmpty())
          value = Variant(f->MatchControl()->IsPickList()
                              ? result
                              : matchSpecLookup(Match.Server, Match.MatchSpec, result.section(QLatin1Char(';'), 0, 0)));
        break;
      }
      default: break;
    }
  }

  const TMatchEditState *MatchState() const override {
    if (Kind != dkMatchEdit) return nullptr;
    auto &m = const_cast<TMatchEditState &>(Match);
    m.Text = as<TfMatcheditFrame>()->Text();
    return &Match;
  }

  void RestoreMatch(bool matched, const QString &text) override {
    if (Kind != dkMatchEdit) return;
    Match.Matched = matched;
    if (!matched) as<TfMatcheditFrame>()->ed1->setText(text);
  }

  // Wires the widget's change signals to the change report.
  void Wire() {
    switch (Kind) {
      case dkRadioButton:
        QObject::connect(as<QRadioButton>(), &QAbstractButton::clicked, Control, [this] { ReportChange(); });
        break;
      case dkCheckBox:
        as<TnmqCheckEdit>()->OnClick = [this](QObject *) { ReportChange(); };
        break;
      case dkEdit:
        QObject::connect(as<QLineEdit>(), &QLineEdit::textChanged, Control, [this](const QString &text) {
          ReportChange(!text.isEmpty());
        });
        break;
      case dkMaskEdit:
        QObject::connect(as<QLineEdit>(), &QLineEdit::textChanged, Control, [this] { ReportChange(); });
        break;
      case dkSpinEdit:
        as<TnmqSpinEdit>()->OnChange = [this](TnmqSpinEdit *) { ReportChange(); };
        break;
      case dkCompareFrame:
        as<TfCompareeditFrame>()->OnOperatorChange = [this] { ReportChange(true); };
        as<TfCompareeditFrame>()->OnValueChange = [this] { ReportChange(false); };
        break;
      case dkDateFrame:
        as<TfDateeditFrame>()->OnDateChange = [this] {
          auto *f = as<TfDateeditFrame>();
          const bool full = f->SingleDateEditMode() ? f->nmqZRVon() != 0 : f->nmqZRVon() != 0 && f->nmqZRBis() != 0;
          ReportChange(full);
        };
        break;
      case dkMatchEdit: {
        auto *f = as<TfMatcheditFrame>();
        f->OnBeforeMatch = [this](QObject *, TField *, TMatchControl *mc, int, bool &) {
          if (!EventsEnabled) return;
          mc->CurrentValue = mc->ResultValue;
          if (!MatchFilter.isEmpty() && Form && Form->Model) mc->Filter = Form->Model->ExpandFilterTemplate(MatchFilter);
          mc->AllSelectable = true;
        };
        f->OnAfterMatch = [this](QObject *, TField *, TMatchControl *mc, int code, bool &) {
          if (!EventsEnabled) return;
          Match.Matched = code <= 1;
          if (Match.Matched) ApplyRules();
          if (OnChange) OnChange(this);
          (void)mc;
        };
        f->OnEditChange = [this, f] {
          if (!EventsEnabled) return;
          if (f->MatchControl()->AcceptNoMatch || f->ed1->Value() == QLatin1String("-1")) ReportChange();
        };
        break;
      }
      default: break;
    }
  }
};

TnmqCheckEdit *bottomBox(QWidget *parent, const char *name, const char *caption, int left, int top, int width) {
  auto *box = placeWidget(new TnmqCheckEdit(parent), name, left, top, width, 17);
  box->setText(QString::fromUtf8(caption));
  setAnchors(box, akLeft | akBottom);
  return box;
}

}  // namespace

TDynamicForm::TDynamicForm(QWidget *owner)
    : QDialog(owner), controls_(new TDynamicControlList), definitions_(new TStringList) {
  setObjectName(QStringLiteral("DynamicForm"));
  setWindowTitle(QStringLiteral("KAVOR kp Filterdialog"));
  QFont tahoma(QStringLiteral("Tahoma"));
  tahoma.setPointSize(8);
  setFont(tahoma);
  resize(593, 588);
  pnTop = new TnmqPanel(this);
  pnTop->setObjectName(QStringLiteral("pnTop"));
  pnTop->resize(width(), 41);
  setWidgetColor(pnTop, clWhite);
  setAlign(pnTop, alTop);
  btnOptions = placeWidget(new TnmqBitBtn(pnTop), "btnOptions", 8, 8, 137, 25);
  btnOptions->setText(QStringLiteral("Eingabe wiederherstellen"));
  btnOptionsMenu = placeWidget(new TnmqBitBtn(pnTop), "btnOptionsMenu", 145, 8, 14, 25);
  btnOptionsMenu->hide();
  sbDynForm = new TnmqStatusBar(this);
  sbDynForm->setObjectName(QStringLiteral("sbDynForm"));
  sbDynForm->resize(width(), 20);
  sbDynForm->SetPanelWidths({50});
  setAlign(sbDynForm, alBottom);
  pnBottom = new TnmqPanel(this);
  pnBottom->setObjectName(QStringLiteral("pnBottom"));
  pnBottom->resize(width(), 56);
  setAlign(pnBottom, alBottom);
  cbxKeepResult = bottomBox(pnBottom, "cbxKeepResult", "Filterergebnis &hinzufügen", 16, 0, 190);
  cbxAndQuery = bottomBox(pnBottom, "cbxAndQuery", "Filterergebnis weiter &einschränken", 16, 17, 190);
  chkFavoriten = bottomBox(pnBottom, "chkFavoriten", "Filter auf &Favoriten", 16, 34, 121);
  cbxNotFav = bottomBox(pnBottom, "cbxNotFav", "&Nicht in Favoriten", 135, 34, 138);
  cbxKeepResult->Buddy = cbxAndQuery;
  cbxAndQuery->Buddy = cbxKeepResult;
  chkFavoriten->Buddy = cbxNotFav;
  cbxNotFav->Buddy = chkFavoriten;
  const auto favouritesClick = [this](QObject *) {
    const bool on = chkFavoriten->isChecked() || cbxNotFav->isChecked();
    if (on) cbxKeepResult->setChecked(false);
    cbxKeepResult->setEnabled(!on);
  };
  chkFavoriten->OnClick = favouritesClick;
  cbxNotFav->OnClick = favouritesClick;
  btnHelp = placeWidget(new TnmqBitBtn(pnBottom), "btnHelp", 279, 22, 100, 25);
  btnHelp->setText(QStringLiteral("Beschreibung"));
  btnHelpMenu = placeWidget(new TnmqBitBtn(pnBottom), "btnHelpMenu", 382, 22, 15, 25);
  btnOK = placeWidget(new TnmqBitBtn(pnBottom), "btnOK", 399, 22, 90, 25);
  btnOK->setText(QStringLiteral("Ok"));
  btnOK->setDefault(true);
  btnCancel = placeWidget(new TnmqBitBtn(pnBottom), "btnCancel", 493, 22, 90, 25);
  btnCancel->setText(QStringLiteral("Abbrechen"));
  for (QWidget *b : {static_cast<QWidget *>(btnHelp), static_cast<QWidget *>(btnHelpMenu),
                     static_cast<QWidget *>(btnOK), static_cast<QWidget *>(btnCancel)})
    setAnchors(b, akRight | akBottom);
  pnMain = new TnmqPanel(this);
  pnMain->setObjectName(QStringLiteral("pnMain"));
  setAlign(pnMain, alClient);
  pcMain = new TnmqPageControl(pnMain);
  pcMain->setObjectName(QStringLiteral("pcMain"));
  setAlign(pcMain, alClient);
  popHelpMenu = new QMenu(this);
  popHelpMenu->setObjectName(QStringLiteral("popHelpMenu"));
  popOptionsMenu = new QMenu(this);
  popOptionsMenu->setObjectName(QStringLiteral("popOptionsMenu"));
  popOptionsMenu->addAction(QStringLiteral("Einagbe aus gespeichertem Filter füllen"), this,
                            [this] { RestoreStoredEntries(); });
  connect(btnOptions, &QPushButton::clicked, this, [this] { RestoreStoredEntries(); });
  connect(btnOptionsMenu, &QPushButton::clicked, this, [this] { btnOptionsMenuClick(); });
  connect(btnHelp, &QPushButton::clicked, this, [this] { btnHelpClick(); });
  connect(btnHelpMenu, &QPushButton::clicked, this, [this] { btnHelpMenuClick(); });
  connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
  connect(btnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
  auto *actOk = new QAction(this);
  actOk->setObjectName(QStringLiteral("actOk"));
  actOk->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return));
  connect(actOk, &QAction::triggered, btnOK, &QPushButton::click);
  addAction(actOk);
}

TDynamicForm::~TDynamicForm() {
  delete controls_;
  delete definitions_;
}

TDynamicControl *TDynamicForm::CreateControl(const TDynamicControlSpec &spec) {
  auto *parentControl = static_cast<TWidgetDynamicControl *>(spec.parent);
  QWidget *parent = parentControl ? parentControl->Control : nullptr;
  QWidget *w = nullptr;
  switch (spec.kind) {
    case dkTabSheet: {
      w = new QWidget;
      pcMain->addTab(w, spec.caption);
      break;
    }
    case dkGroupBox: w = new QGroupBox(spec.caption, parent); break;
    case dkLabel: {
      auto *label = new TnmqLabel(parent);
      label->setText(spec.caption);
      w = label;
      break;
    }
    case dkPanel: {
      auto *memo = new QPlainTextEdit(parent);
      memo->setReadOnly(true);
      memo->setFrameStyle(QFrame::NoFrame);
      memo->setFocusPolicy(Qt::NoFocus);
      memo->setPlainText(spec.caption);
      setWidgetColor(memo, spec.color);
      QPalette p = memo->palette();
      p.setColor(QPalette::Text, toQColor(spec.fontColor));
      memo->setPalette(p);
      w = memo;
      break;
    }
    case dkRadioButton: w = new TnmqRadioButton(spec.caption, parent); break;
    case dkCheckBox: {
      auto *box = new TnmqCheckEdit(parent);
      box->setText(spec.caption);
      box->setTristate(spec.threeState);
      box->setCheckState(spec.threeState ? Qt::PartiallyChecked : Qt::Unchecked);
      w = box;
      break;
    }
    case dkEdit: {
      auto *edit = new TnmqEdit(parent);
      if (!spec.passwordChar.isEmpty()) edit->setEchoMode(QLineEdit::Password);
      w = edit;
      break;
    }
    case dkMaskEdit: {
      auto *edit = new TnmqMaskEdit(parent);
      edit->setFont(QFont(QStringLiteral("Courier New"), 9));
      edit->SetEditMask(spec.editMask);
      w = edit;
      break;
    }
    case dkSpinEdit: {
      auto *spin = new TnmqSpinEdit(parent);
      spin->Properties().AllowNull = true;
      spin->Properties().MinValue = spec.minValue;
      spin->Properties().MaxValue = spec.maxValue;
      spin->SetValue(Variant::Null());
      w = spin;
      break;
    }
    case dkDateFrame: {
      auto *frame = new TfDateeditFrame(parent);
      frame->SetnmqCaptionLabel(spec.caption);
      frame->SetSingleDateEditMode(spec.singleDateMode);
      w = frame;
      break;
    }
    case dkCompareFrame: {
      auto *frame = new TfCompareeditFrame(parent);
      frame->SetnmqCaptionLabel(spec.caption);
      frame->edValue->Properties().MinValue = spec.minValue;
      frame->edValue->Properties().MaxValue = spec.maxValue;
      w = frame;
      break;
    }
    case dkMatchEdit: {
      auto *frame = new TfMatcheditFrame(parent);
      frame->SetnmqCaptionLabel(spec.caption);
      frame->SetMatchDefinitionCode(spec.match);
      TMatchControl *mc = frame->MatchControl();
      mc->AllSelectable = true;
      mc->ForceDialog = spec.forceDialog;
      mc->AcceptNoMatch = spec.matchMulti.isEmpty() && spec.acceptNoMatch;
      if (spec.disableEditor) frame->ed1->nmqDisableEditor = true;
      if (!spec.matchMulti.isEmpty()) {
        mc->SetMultiSelable(true);
        mc->MultiSelActive = true;
        if (mc->MultiSelFieldName.isEmpty()) mc->MultiSelFieldName = QStringLiteral("deleted");
        mc->MultiDisplaySeparator = QStringLiteral("#");
        mc->MultiSelResultSeparator = QStringLiteral(";");
      }
      w = frame;
      break;
    }
  }
  const QString own = spec.name.section(QLatin1Char('.'), -1);
  w->setObjectName(spec.kind == dkDateFrame      ? QStringLiteral("dateeditframe") + own
                   : spec.kind == dkCompareFrame ? QStringLiteral("compareeditframe") + own
                   : spec.kind == dkMatchEdit    ? QStringLiteral("matchedit") + own
                                                 : spec.name);
  if (spec.kind != dkTabSheet) w->setGeometry(spec.bounds);
  auto *control = new TWidgetDynamicControl(spec.kind, spec.name, w);
  control->RadioIndex = spec.radioIndex;
  control->Form = this;
  if (spec.kind == dkMatchEdit) {
    control->MatchFilter = spec.matchFilter;
    control->Match.MultiTemplate = spec.matchMulti;
    control->Match.MatchSpec = spec.matchSpec;
  }
  if (spec.kind == dkLabel) lastLabel_ = control;
  else if ((spec.kind == dkEdit || spec.kind == dkMaskEdit || spec.kind == dkSpinEdit) && lastLabel_ &&
           lastLabel_->Name.endsWith(QStringLiteral(".lbl_") + own, Qt::CaseInsensitive))
    control->LabelControl = static_cast<TWidgetDynamicControl *>(lastLabel_)->Control;
  control->Wire();
  return control;
}

void TDynamicForm::FitHeight() {
  const int h = ::FitHeight(*controls_);
  if (h > 0) resize(width(), h - (frameGeometry().height() - height()));
}

void TDynamicForm::SetAndOrMode(int mode) {
  cbxAndQuery->setVisible(mode != -1);
  cbxKeepResult->setVisible(mode != -1);
  cbxAndQuery->setChecked(mode == 1);
  cbxKeepResult->setChecked(mode == 2);
}

void TDynamicForm::SetChoices(const TFilterChoices &c) {
  SetAndOrMode(!c.resultBoxesVisible ? -1 : c.andQuery ? 1 : c.keepResult ? 2 : 0);
  chkFavoriten->setVisible(c.favouritesVisible);
  cbxNotFav->setVisible(c.favouritesVisible);
  chkFavoriten->setChecked(c.favourites);
  cbxNotFav->setChecked(c.notFavourites);
}

TFilterChoices TDynamicForm::Choices() const {
  TFilterChoices c;
  c.resultBoxesVisible = !cbxAndQuery->isHidden();
  c.andQuery = cbxAndQuery->isChecked();
  c.keepResult = cbxKeepResult->isChecked();
  c.favouritesVisible = !chkFavoriten->isHidden();
  c.favourites = chkFavoriten->isChecked();
  c.notFavourites = cbxNotFav->isChecked();
  return c;
}

bool TDynamicForm::Validate() {
  TDynamicControl *missing = firstMissingEntry(*controls_);
  if (!missing) return true;
  showInfo(missing->EmptyMessage);
  focus(static_cast<TWidgetDynamicControl *>(missing)->Control);
  return false;
}

void TDynamicForm::btnOKClick() {
  focus(btnOK);
  if (Validate()) done(mrOk);
}

void TDynamicForm::RestoreStoredEntries() {
  if (StoredEntries.isEmpty()) return;
  hourGlassOn();
  TPropertyStorerXML(controls_).Restore(StoredEntries);
  hourGlassOff();
}

void TDynamicForm::BuildHelpMenu() {
  if (!popHelpMenu->isEmpty()) return;
  const auto click = [this](QAction *item) { popMenuHelpClick(item); };
  for (const TFilterHelpItem &item : filterHelpItems(nullptr, *definitions_))
    addMenu(this, popHelpMenu, item.caption, -1, item.tag, -1, click);
  const int count = definitions_->Count();
  addMenu(this, popHelpMenu, QStringLiteral("-"), -1, count, -1, click);
  addMenu(this, popHelpMenu, QStringLiteral("Bedienungshinweise für Filter"), -1, count + 1, -1, click);
}

void TDynamicForm::OpenHelp(int index) {
  const QString file = filterHelpFile(*definitions_, index);
  if (checkFileExists(file)) shellOpen(file);
}

void TDynamicForm::popMenuHelpClick(QAction *item) { OpenHelp(menuItemTag(item)); }

void TDynamicForm::btnHelpMenuClick() {
  BuildHelpMenu();
  PopupMenuAtButton(popHelpMenu, btnHelpMenu);
}

void TDynamicForm::btnOptionsMenuClick() { PopupMenuAtButton(popOptionsMenu, btnOptionsMenu); }

void TDynamicForm::showEvent(QShowEvent *event) {
  BuildHelpMenu();
  QDialog::showEvent(event);
}

void ShowFilterDialog(const QString &definitions, TStringList &values, TStringList *paramLines,
                      TStringList *descriptionLines, QString &whereText) {
  whereText = QStringLiteral("NONE");
  TDynamicForm form;
  TFilterModel model(QStringLiteral("FILTER"));
  TFilterConnection links(&model);
  TIniFilterInterpreter interpreter(&model, &links, &form, nullptr);
  form.Model = &model;
  form.StoredEntries = values.Values(QStringLiteral("PROPERTY_STORE_XML"));
  form.sbDynForm->SetPanelText(0, filterStatusText(definitions));
  BuildFilterDefinitions(interpreter, nullptr, definitions, form.Definitions());
  form.SetChoices(filterChoicesFromValues(values));
  form.FitHeight();
  if (uiService().execDialog(form) != mrOk) return;
  StoreFilterResults(model, form.DynamicControls(), form.Choices(), values, paramLines, descriptionLines, whereText);
}

void installFilterDialogForLookups() {
  setMatchFilterDialog([](const QString &filterName, TStringList *list) {
    QString where;
    ShowFilterDialog(filterName, *list, nullptr, nullptr, where);
    return where;
  });
}
