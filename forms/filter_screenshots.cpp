// The filter dialog built from a definition with every field kind, the
// date-range dialog and the three edit frames.
#include <QWidget>

#include "controls/date_edit.h"
#include "controls/small_controls.h"
#include "forms/dynamic_form.h"
#include "forms/edit_frames.h"
#include "forms/filter_connection.h"
#include "forms/filter_dialog_run.h"
#include "forms/filter_interpreter.h"
#include "forms/filter_model.h"
#include "forms/screenshot_registry.h"
#include "forms/zeitraum_dialog.h"
#include "platform/date_time.h"

namespace {

// INI text read by TIniFilterInterpreter: one sheet, a field group with eight fields of different
// typ values, and a question group. Fields either name a column (Fieldname, Tablename) or give an
// sql template referring to their own parameter, such as "::plz::".
const char *const kAllKinds =
    "[sheets]\r\ncount=1\r\nsheet1=Allgemein\r\n"
    "[groups]\r\ncount=2\r\n"
    "[group1]\r\nowner=1\r\nleft=8\r\nwidth=560\r\nfields=8\r\ncaption=Kunde\r\n"
    "[1field1]\r\ntyp=2\r\nname=name\r\nlabel=Name\r\nwidth=200\r\nFieldname=bez\r\nTablename=t\r\n"
    "[1field2]\r\ntyp=4\r\nname=plz\r\nlabel=PLZ\r\neditmask=00000\r\nwidth=80\r\nsql=t.plz = '::plz::'\r\n"
    "[1field3]\r\ntyp=6\r\nname=anzahl\r\nlabel=Anzahl\r\nwidth=80\r\nminvalue=0\r\nmaxvalue=99\r\nsql=t.n = ::anzahl::\r\n"
    "[1field4]\r\ntyp=3\r\nname=umsatz\r\nlabel=Umsatz\r\nFieldname=n\r\nTablename=t\r\noperator=>=\r\ndefault=100\r\n"
    "[1field5]\r\ntyp=5\r\nname=datum\r\nlabel=Zeitraum\r\nFieldname=datum\r\nTablename=t\r\n"
    "[1field6]\r\ntyp=2\r\nname=eintrag\r\nlabel=Eintrag\r\nmatch=DEMO\r\nwidth=200\r\nFieldname=id\r\nTablename=t\r\n"
    "[1field7]\r\ntyp=1\r\nname=aktiv\r\nlabel=nur aktive\r\nFieldname=aktiv\r\nTablename=t\r\n"
    "[1field8]\r\ntyp=8\r\nlabel=Leere Felder schränken nicht ein.\r\nheight=24\r\nwidth=300\r\ncolor=clInfoBk\r\n"
    "[group2]\r\nowner=1\r\nleft=8\r\nwidth=560\r\nkind=questions\r\nquestions=2\r\ndefault=0\r\nheight=90\r\ncaption=Status\r\n"
    "[2question0]\r\ncaption=alle\r\n"
    "[2question1]\r\ncaption=aktive\r\nsql=t.aktiv = 1\r\n"
    "[2question2]\r\ncaption=inaktive\r\nsql=t.aktiv = 0\r\n";

// Keeps the model and the connection alive with the window.
class TFilterScreenshot : public TDynamicForm {
 public:
  // Declared before links because links is built from &model and members initialise in declaration
  // order.
  TFilterModel model{QStringLiteral("FILTER")};
  TFilterConnection links{&model};
};

// The interpreter is a temporary. It fills the model, the connection and the form's controls
// during Interpret and is not kept afterwards.
QWidget *filterDialog(TnmqCustomConnection *) {
  auto *form = new TFilterScreenshot;
  TIniFilterInterpreter(&form->model, &form->links, form, nullptr)
      .Interpret(QString::fromUtf8(kAllKinds), QStringLiteral("KUNDEN"), false);
  form->SetStatusText(filterStatusText(QStringLiteral("KUNDEN")));
  // Runs after the controls exist, so the height fits the interpreted content.
  form->FitHeight();
  return form;
}

QWidget *dateRangeDialog(TnmqCustomConnection *) {
  // The caller takes the new window; nothing here keeps a pointer to it.
  auto *form = new TfrmZeitraum;
  form->SetUp(EncodeDate(2004, 4, 1), EncodeDate(2004, 6, 30), QString(), 0, QStringLiteral("M"), 3);
  return form;
}

QWidget *editFrames(TnmqCustomConnection *) {
  // The frames sit 32 pixels apart from the top, and the window height leaves room below the last
  // one.
  auto *window = new QWidget;
  window->setObjectName(QStringLiteral("frmEditFrames"));
  window->setWindowTitle(QStringLiteral("Eingaberahmen"));
  auto *compare = new TfCompareeditFrame(window);
  compare->setObjectName(QStringLiteral("compareeditframe"));
  compare->move(8, 8);
  compare->SetnmqCaptionLabel(QStringLiteral("Umsatz"));
  compare->SetOperatorType(cotGreaterThanOrEqual);
  compare->SetValue(QStringLiteral("1500"));
  auto *date = new TfDateeditFrame(window);
  date->setObjectName(QStringLiteral("dateeditframe"));
  date->move(8, 40);
  date->SetnmqCaptionLabel(QStringLiteral("Zeitraum"));
  date->SetnmqZRVon(EncodeDate(2004, 1, 1));
  date->SetnmqZRBis(EncodeDate(2004, 3, 31));
  auto *match = new TfMatcheditFrame(window);
  match->setObjectName(QStringLiteral("matchedit"));
  match->move(8, 72);
  match->SetnmqCaptionLabel(QStringLiteral("Eintrag"));
  window->resize(290, 104);
  return window;
}

}  // namespace

// Each name is registered with the function that builds a new window for it.
void registerFilterScreenshots() {
  registerScreenshot({QStringLiteral("filter_dialog"), filterDialog});
  registerScreenshot({QStringLiteral("date_range_dialog"), dateRangeDialog});
  registerScreenshot({QStringLiteral("edit_frames"), editFrames});
}
