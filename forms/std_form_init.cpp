// The standard form's initialisation from its call record: connection,
// object resolution in the catalogue (kvd_s5200) and the role's row
// (kvd_s5201), the rights question, the merged options, the role filters,
// the administrator levels and the permission defaults.
#include <QStringList>

#include "controls/control_walkers.h"
#include "data/datasource.h"
#include "data/custom_connection.h"
#include "data/dataset_lookup_routines.h"
#include "data/db_utils.h"
#include "data/server_procedures.h"
#include "data/sql_surgery.h"
#include "data/temp_datasource.h"
#include "forms/call_record_apply.h"
#include "forms/option_merge.h"
#include "forms/std_form.h"
#include "foundation/context.h"
#include "foundation/context_values.h"
#include "foundation/message_output.h"
#include "foundation/small_text_routines.h"
#include "platform/image_list.h"
#include "platform/ui/screen_focus.h"

namespace {

// The columns read from the kvd_s5200 row, in the order they are joined in resolveObject;
// ObjectField turns a column name into its position in this list and takes the section with the
// same number from objectRow_, so a new column must be added here and nowhere else.
const QStringList kObjectColumns = {
    QStringLiteral("sid"), QStringLiteral("deleted"), QStringLiteral("code"), QStringLiteral("bez"),
    QStringLiteral("s17_sid"), QStringLiteral("options"), QStringLiteral("options_ext"),
    QStringLiteral("maintable"), QStringLiteral("mainalias"), QStringLiteral("mainalias_le"),
    QStringLiteral("relationen"), QStringLiteral("helpfile"), QStringLiteral("filter_dialogs")};
// Joins the columns of the one row read; never part of a value.
const QString kColumnSeparator = QString(QChar(0x1F));

// Wraps the value in single quotes and doubles any quote inside it, so ab'c becomes 'ab''c' and
// can go straight into the SQL text built in setParameterIds.
QString quotedLiteral(const QString &value) {
  return QLatin1Char('\'') + QString(value).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

// The installation's side of the notebook replication: True for a server.
bool installationIsServer() {
  // Reads the option from the global parameter text GloS00Params; when the option is absent the
  // installation counts as a server.
  return optionBool(gloParamStr(QStringLiteral("GloS00Params")), QStringLiteral("NOTEBOOK_REPLI_SERVER"), true);
}

// Empty when there is no connection or roleSid is a no-value; otherwise it reads one column of the
// kvd_s5201 row whose sid is roleSid.
QString roleRowValue(TnmqCustomConnection *connection, const QString &roleSid, const QString &column) {
  if (!connection || isNoValue(roleSid)) return QString();
  return dbLookup(connection, QStringLiteral("kvd_s5201"), QString(), roleSid, QStringLiteral("sid"), column,
                  QStringLiteral(";"));
}

}  // namespace

// --- Object lookups -------------------------------------------------------------

QString TfrmnmqStdForm::ObjectSidOfCode(const QString &code) const {
  // The code is first turned into a sid by getRoleObjectSID, and that sid is then read back from
  // kvd_s5200. The result is empty when the code is a no-value, when there is no connection, or
  // when getRoleObjectSID yields no sid.
  if (isNoValue(code) || !CustomConnection()) return QString();
  QString sid;
  getRoleObjectSID(CustomConnection(), code, sid);
  if (isNoValue(sid)) return QString();
  return dbLookup(CustomConnection(), QStringLiteral("kvd_s5200"), QString(), sid, QStringLiteral("sid"),
                  QStringLiteral("sid"), QStringLiteral(";"));
}

QString TfrmnmqStdForm::CodeOfObject(const QString &sid) const {
  // An empty sid means the form's own object. Unlike the other lookups here, a failed start
  // returns "-1", not an empty text.
  const QString wanted = sid.isEmpty() ? params_.ObjectSID : sid;
  if (isNoValue(wanted) || !CustomConnection()) return QStringLiteral("-1");
  return dbLookup(CustomConnection(), QStringLiteral("kvd_s5200"), QString(), wanted, QStringLiteral("sid"),
                  QStringLiteral("code"), QStringLiteral(";"));
}

QString TfrmnmqStdForm::ObjectField(const QString &column) const {
  // The name is matched in lower case, so "BEZ" gives index 3 and the fourth section of
  // objectRow_. An unknown column gives an empty text, and so does an object row that was never
  // read.
  const int index = int(kObjectColumns.indexOf(column.toLower()));
  return index < 0 ? QString() : objectRow_.section(kColumnSeparator, index, index);
}

QString TfrmnmqStdForm::ModuleName(const QString &code) const {
  // An empty code means the form's own ObjectCode. The result is the object's bez column, which
  // RightsCheck shows in its refusal message.
  const QString wanted = code.isEmpty() ? params_.ObjectCode : code;
  if (isNoValue(wanted) || !CustomConnection()) return QString();
  QString sid;
  getRoleObjectSID(CustomConnection(), wanted, sid);
  if (isNoValue(sid)) return QString();
  return dbLookup(CustomConnection(), QStringLiteral("kvd_s5200"), QString(), sid, QStringLiteral("sid"),
                  QStringLiteral("bez"), QStringLiteral(";"));
}

// --- Options and permission defaults -----------------------------------------------

bool TfrmnmqStdForm::FormParamBool(const QString &name, bool def) const {
  // The options are read from the form's current parameter text, so calls made after
  // mergeObjectOptions see the merged options.
  return optionBool(params_.Params().Text(), name, def);
}

int TfrmnmqStdForm::FormParamInt(const QString &name, int def) const {
  return optionInt(params_.Params().Text(), name, def);
}

// canEdit=false wins over everything. EditLevel 0 needs no rights; levels 1, 2 and 3 need admin,
// super-admin and maker-admin in turn; any other level refuses. For example, EditLevel 2 for a
// user who is only admin gives false.
bool TfrmnmqStdForm::DefaultCanEdit() {
  if (!FormParamBool(QStringLiteral("canEdit"), true)) return false;
  switch (EditLevel) {
    case 0: return true;
    case 1: return IsAdmin;
    case 2: return IsSuperAdmin;
    case 3: return IsMakerAdmin;
    default: return false;
  }
}

bool TfrmnmqStdForm::DefaultCanNew() { return FormParamBool(QStringLiteral("canNew"), true); }
bool TfrmnmqStdForm::DefaultCanDuplicate() { return FormParamBool(QStringLiteral("canDuplicate"), true); }
bool TfrmnmqStdForm::DefaultCanDel() { return FormParamBool(QStringLiteral("canDel"), true); }
// Saving also needs detailsEnabled_, besides the canSave option.
bool TfrmnmqStdForm::CanSaveDefault() { return FormParamBool(QStringLiteral("canSave"), true) && detailsEnabled_; }

// --- Rights -------------------------------------------------------------------------

int TfrmnmqStdForm::RightsCheck(const QString &code, TnmqCallParams &record) {
  // The caller answers through the record's call-back: the form has not
  // stored it yet.
  TnmqParams question{code, qint64(reinterpret_cast<quintptr>(&record)), 0, false};
  // Stays 0 when the record has no call-back; the caller's answer is read from the question's
  // third value.
  int answer = 0;
  if (record.CallBack) {
    record.CallBack(32, question);
    answer = question.value(2).ToInt();
  }
  // Only when the caller did not refuse: an object marked KAVOR is refused to anyone who is not a
  // KAVOR administrator.
  if (answer == 0 && optionBool(record.Params, QStringLiteral("KAVOR"), false) &&
      !gloParamBool(QStringLiteral("GloIsKAVORAdmin"), false))
    answer = 1;
  // This check runs whatever the answer was. When the object's side (server by default) differs
  // from the installation's side, it shows its own message and refuses.
  if (optionBool(record.Params, QStringLiteral("NOTEBOOK_REPLI"), false)) {
    const bool boundToServer = optionBool(record.Params, QStringLiteral("NOTEBOOK_REPLI_SERVER"), true);
    if (boundToServer != installationIsServer()) {
      showInfo(boundToServer
                   ? QStringLiteral("Das Objekt kann nur auf Server-Systemen der Notebook-Replikation ausgeführt werden.")
                   : QStringLiteral("Das Objekt kann nur auf Client-Systemen der Notebook-Replikation ausgeführt werden."));
      return 1;
    }
  }
  // Any answer other than 1 is passed back unchanged. Answer 1 shows the refusal with the module's
  // name, or with the code when the name is empty.
  if (answer != 1) return answer;
  QString name = ModuleName(code);
  if (name.isEmpty()) name = code;
  showInfo(QStringLiteral("Sie haben keine Berechtigung das Modul \"") + name +
           QStringLiteral("\" zu öffnen. Das Modul ist nicht in Ihrem Navigationsbaum vorhanden."));
  return 1;
}

// --- Initialisation --------------------------------------------------------------------

void TfrmnmqStdForm::resolveObject(TnmqCallParams &record) {
  // The steps run in this order because each needs the one before: the sid comes from the code,
  // the row is read by the sid, and then the code and S17Sid are filled in from the sid and the
  // row. The row is cleared first so that a failed read leaves nothing from an earlier call.
  if (isNoValue(record.ObjectSID)) record.ObjectSID = ObjectSidOfCode(record.ObjectCode);
  params_.ObjectSID = record.ObjectSID;
  objectRow_.clear();
  if (CustomConnection() && !isNoValue(record.ObjectSID))
    objectRow_ = dbLookup(CustomConnection(), QStringLiteral("kvd_s5200"), QString(), record.ObjectSID,
                          QStringLiteral("sid"), kObjectColumns.join(QLatin1Char(';')), kColumnSeparator);
  if (record.ObjectCode.isEmpty()) record.ObjectCode = CodeOfObject(record.ObjectSID);
  if (record.MenuFB.isEmpty()) record.MenuFB = fbQueryLetters(flMenu);
  if (isNoValue(record.S17Sid)) record.S17Sid = ObjectField(QStringLiteral("s17_sid"));
}

void TfrmnmqStdForm::setParameterIds(const TnmqCallParams &record) {
  // Empty ids become "-1", and an empty object code is looked up from the object sid.
  params_.MenuSID = record.MenuSID.isEmpty() ? QStringLiteral("-1") : record.MenuSID;
  params_.MenuFB = record.MenuFB;
  params_.ObjectSID = record.ObjectSID.isEmpty() ? QStringLiteral("-1") : record.ObjectSID;
  params_.ObjectCode = record.ObjectCode.isEmpty() ? CodeOfObject(params_.ObjectSID) : record.ObjectCode;
  params_.S17Sid = record.S17Sid.isEmpty() ? QStringLiteral("-1") : record.S17Sid;
  // Only when no menu sid came from the caller and there is a connection: it looks for the
  // kvd_s5201 row of this object for the user's role (GloUserRole). When there is no row, MenuSID
  // becomes "-1".
  if (!isNoValue(params_.MenuSID) || !CustomConnection()) return;
  const QString sql = QStringLiteral("select sid from KVD_S5201 where s5200_sid = ") + quotedLiteral(params_.ObjectSID) +
                      QStringLiteral(" and s52_sid = ") + quotedLiteral(gloParamStr(QStringLiteral("GloUserRole")));
  const QString sid = LookupValueStr(CustomConnection(), sql, QStringLiteral("sid"));
  params_.MenuSID = sid.isEmpty() ? QStringLiteral("-1") : sid;
}

void TfrmnmqStdForm::mergeObjectOptions(const QString &roleSid) {
  // The object's options_ext is merged with the role row's options_ext. The result goes into the
  // form's parameters, and the controls' properties are then set from the whole parameter text.
  const QString merged = mergeRoleOptions(ObjectField(QStringLiteral("options_ext")),
                                          roleRowValue(CustomConnection(), roleSid, QStringLiteral("options_ext")));
  applyMergedOptions(params_.Params(), merged);
  SetControlProperties(this, params_.Params().Text());
}

void TfrmnmqStdForm::addRoleFilters(const QString &roleSid) {
  // The role row's basic and edit filters are added to the existing filter SQL; an empty filter
  // leaves its SQL unchanged.
  const QString basic = roleRowValue(CustomConnection(), roleSid, QStringLiteral("filter_basic"));
  const QString edit = roleRowValue(CustomConnection(), roleSid, QStringLiteral("filter_edit"));
  if (!isEmpty(basic)) params_.SqlFilterBasic().SetText(sqlAddWhere(params_.SqlFilterBasic().Text(), basic, true));
  if (!isEmpty(edit)) params_.SqlFilterEdit().SetText(sqlAddWhere(params_.SqlFilterEdit().Text(), edit, true));
}

void TfrmnmqStdForm::resolveImages(const TnmqCallParams &record) {
  // The caller's small icons are used only when they form a TImageList holding at least one image;
  // the large icons are then taken unchanged. Otherwise both sizes come from ResolveImageList and
  // imageList_ is null.
  auto *small = qobject_cast<TImageList *>(record.IconsSmall);
  if (small && small->Count() > 0) {
    params_.IconsLarge = record.IconsLarge;
    params_.IconsSmall = small;
    imageList_ = small;
    return;
  }
  imageList_ = nullptr;
  TImageList *resolved = ResolveImageList();
  params_.IconsLarge = resolved;
  params_.IconsSmall = resolved;
}

void TfrmnmqStdForm::copyAdminFlags() {
  // With UseParentZugriff, the flags are copied from the screen's active form, if that is another
  // standard form. Otherwise they come from the form options or the global flags.
  auto *parent = dynamic_cast<TfrmnmqStdForm *>(screenActiveForm());
  if (FormParamBool(QStringLiteral("UseParentZugriff"), false) && parent && parent != this) {
    IsAdmin = parent->IsAdmin;
    IsSuperAdmin = parent->IsSuperAdmin;
    IsMakerAdmin = parent->IsMakerAdmin;
  } else {
    IsAdmin = FormParamBool(QStringLiteral("ADMIN"), false) || FormParamBool(QStringLiteral("ADMINMODE"), false) ||
              gloParamBool(QStringLiteral("GloIsAdmin"), false);
    IsSuperAdmin = FormParamBool(QStringLiteral("SUPERADMIN"), false) ||
                   FormParamBool(QStringLiteral("SUPERADMINMODE"), false) ||
                   gloParamBool(QStringLiteral("GloIsSuperAdmin"), false);
    IsMakerAdmin = gloParamBool(QStringLiteral("GloIsKAVORAdmin"), false);
  }
  // Higher levels imply lower ones, and the order of these two lines makes that hold across all
  // three. For example, a maker-admin alone ends up with all three flags set.
  if (IsMakerAdmin) IsSuperAdmin = true;
  if (IsSuperAdmin) IsAdmin = true;
}

int TfrmnmqStdForm::refusals() {
  if (FormParamBool(QStringLiteral("NO_SUPERADMIN"), false) && IsSuperAdmin) {
    showInfo(QStringLiteral("Dieses Objekt kann nicht von Super-Admins bearbeitet werden."));
    return 1;
  }
  // In new mode, the form refuses when DoCanNew says no.
  if (params_.Modus == stdfmod_New && !DoCanNew()) {
    showInfo(QStringLiteral("Sie haben keine Berechtigung eine Neuanlage durchzuführen. Benachrichtigen Sie bitte "
                            "Ihren System-Administrator."));
    return 1;
  }
  return 0;
}

TnmqDatasource *TfrmnmqStdForm::TempDataSource() const {
  // Null when the last initialisation had no connection.
  return tempDataSource_ ? tempDataSource_->get() : nullptr;
}

int TfrmnmqStdForm::InitFromCallRecord(TnmqCallParams &record) {
  // A new temp datasource is made on each call, and only when CustomConnection() yields a
  // connection.
  connection_ = record.Connection;
  tempDataSource_.reset();
  if (CustomConnection()) tempDataSource_ = std::make_unique<TempDatasource>(CustomConnection(), false);
  if (params_.Formname.isEmpty()) params_.Formname = FormBaseName();
  resolveObject(record);
  // The rights check comes before callBack_ is stored, which is why RightsCheck uses
  // record.CallBack. A refusal returns at once, before the title, the ids and the options are set.
  if (CheckRights) {
    const int rights = RightsCheck(record.ObjectCode, record);
    if (rights != 0) return rights;
  }
  callBack_ = record.CallBack;
  // The caption falls back to the object's bez, then to the current window title.
  if (record.Caption.isEmpty()) record.Caption = ObjectField(QStringLiteral("bez"));
  if (record.Caption.isEmpty()) record.Caption = windowTitle();
  params_.Title = record.Caption;
  applyCallRecordTexts(record, params_, gridParams_);
  // With NOTEBOOK_REPLI_CLIENT_RO on a client installation, the form opens in show mode.
  if (optionBool(record.Params, QStringLiteral("NOTEBOOK_REPLI_CLIENT_RO"), false) && !installationIsServer())
    params_.Modus = stdfmod_Show;
  // The ids must be set first: the option merge and the role filters both use the MenuSID resolved
  // here.
  setParameterIds(record);
  mergeObjectOptions(params_.MenuSID);
  addRoleFilters(params_.MenuSID);
  if (!isNoValue(params_.ObjectCode)) setGloParamStr(QStringLiteral("Obj_Code"), params_.ObjectCode);
  resolveImages(record);
  if (!isNoValue(params_.ObjectSID) && record.Label.isEmpty()) record.Label = params_.ObjectSID;
  // For example, Formname "A" with no label and ObjectSID "17" gives "A_17".
  params_.Formname_Label = params_.Formname + QLatin1Char('_') + record.Label;
  InitComponents();
  RefreshPagesEnabled = true;
  // The admin flags and EditLevel are read from the merged options after InitComponents. refusals
  // comes last so that its checks see them; EditLevel defaults to 0, which needs no admin level.
  copyAdminFlags();
  EditLevel = FormParamInt(QStringLiteral("EditLevel"), 0);
  return refusals();
}
