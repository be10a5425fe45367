// Global parameters: the collection, the storer's read and write, and the
// registration of every parameter with its default.
#include "foundation/global_params.h"

#include "foundation/context.h"
#include "foundation/nmq_exceptions.h"
#include "foundation/small_text_routines.h"
#include "platform/ansi_codec.h"

QString TGloParam::DisplayName() const {
  return Name.isEmpty() ? QStringLiteral("TGloParam") : Name;
}

// The item lives behind a unique_ptr, so the returned pointer stays valid when later Add calls
// grow the vector; only Clear or Assign destroy it.
TGloParam *TGloParams::Add() {
  items_.push_back(std::make_unique<TGloParam>());
  return items_.back().get();
}

// The forms read the active role as GloUserRole; both names are one entry.
static QString canonicalName(const QString &name) {
  // The size test against the 11 characters of "GloUserRole" spares lower-casing most names:
  // "GLOUSERROLE" becomes "GloUserActiveRole", while "GloUser" (7 characters) comes back
  // unchanged.
  return name.size() == 11 && ansiLowerCase(name) == QLatin1String("glouserrole") ? QStringLiteral("GloUserActiveRole")
                                                                                   : name;
}

// name lower-cased equals wanted, which is lower case already; folded a
// character at a time, without a copy of each name looked at.
static bool equalsLowered(const QString &name, const QString &wanted) {
  if (name.size() != wanted.size()) return false;
  // wanted was folded by ansiLowerCase, so this match holds only while ansiLowerChar folds each
  // character the same way.
  for (qsizetype i = 0; i < name.size(); ++i)
    if (ansiLowerChar(name[i]) != wanted[i]) return false;
  return true;
}

TGloParam *TGloParams::FindParam(const QString &name) const {
  // The looked-up name is made canonical before folding, so FindParam("gloUserRole") finds the
  // entry stored as "GloUserActiveRole"; the scan is linear and the first match wins.
  const QString wanted = ansiLowerCase(canonicalName(name));
  for (const auto &item : items_)
    if (equalsLowered(item->Name, wanted)) return item.get();
  return nullptr;
}

void TGloParams::Assign(const TGloParams &other) {
  // Without this guard, clear() would destroy the source's items before they are copied.
  if (&other == this) return;
  items_.clear();
  // Each item is copied through TGloParam's copy constructor (Name, ReadOnly, Value), so the two
  // collections share no item.
  for (const auto &item : other.items_) items_.push_back(std::make_unique<TGloParam>(*item));
}

void TParamStorer::SetItems(const TGloParams *items) {
  // A null pointer leaves the present items untouched rather than emptying them.
  if (items) items_.Assign(*items);
}

void TParamStorer::SetGloParam(const QString &name, const Variant &value) {
  TGloParam *item = items_.FindParam(name);
  if (!item) {
    item = items_.Add();
    // A first write under "GloUserRole" creates the entry "GloUserActiveRole"; any other name
    // keeps the letter case of this first write, and later writes in other cases reuse the entry
    // without renaming it.
    item->Name = canonicalName(name);
  }
  item->Value = value;
}

Variant TParamStorer::GetGloParam(const QString &name, const Variant &defaultValue) const {
  const TGloParam *item = items_.FindParam(name);
  if (!item) return defaultValue;
  const QString text = item->Value.ToString();
  // A found parameter always comes back as text: a stored 7 yields "7", and a value that isEmpty
  // judges empty yields the default turned to text (default 5 gives "5").
  return isEmpty(text) ? Variant(defaultValue.ToString()) : Variant(text);
}

// --- Registration ----------------------------------------------------------

namespace {

// Guid carries no default: each initGloVars call makes a fresh GUID text.
enum class Kind { Text, Bool, Int, Guid };

// text is read only for Kind::Text and number only for Bool and Int; the other field stays "" or
// 0.
struct Registration {
  const char *name;
  Kind kind;
  const char *text;  // default of a text
  int number;        // default of a Boolean (0/1) or an integer
};

constexpr Registration T(const char *name, const char *text = "") { return {name, Kind::Text, text, 0}; }
constexpr Registration B(const char *name, bool on) { return {name, Kind::Bool, "", on ? 1 : 0}; }
constexpr Registration I(const char *name, int number) { return {name, Kind::Int, "", number}; }

const char kCopyright[] = "Copyright (c) der Hersteller. Alle Rechte vorbehalten.";

// In the order of registration; a name written twice keeps its second value.
const Registration kRegistrations[] = {
    B("GloCancel", false), T("GloError"), T("GloUser"), T("GloServer"), T("GloAlias"),
    T("GloPassw"), T("GloMandant"), T("GloMandantSID", "-1"), T("GloUserSID", "-1"),
    T("GloGroupSID", "-1"), T("GloMD_D0101_ID", "-1"), T("GloMP_D0101_ID", "-1"),
    T("GloMD_D0101_SKZ"), T("GloUserCaption"), T("GloD010200_ID", "-1"), T("GloD0102_ID", "-1"),
    T("GloS5200_SID", "-1"), T("GloS52_SID", "-1"), T("GloD0101_ID", "-1"),
    T("GloMain_ID", "-1"), T("GloMain_SID", "-1"), T("GloMain_Table"), T("GloMain_Alias"),
    T("GloOwner"), T("GloSSID"), T("GloGKZ2"), T("GloGKZ5"), T("GloGKZ45"), T("GloKfz"),
    T("GloGKZ2_KZ"), T("GloStaat"), T("GloStaat_Bez"), T("D0101_GKZ5"), T("D0101_KFZ"),
    T("GloUserD010200_ID"), T("GloD010200_KZ"), T("GloD010200_CODE"),
    B("GloShowPanelButtons", false), B("GloCacheForms", true), T("GloInifile"),
    B("GloStandAlone", false), T("GloProject", "KAVOR kp"), T("GloProjectName", "kavorkp"),
    T("GloOwner"), T("GloVersion"), T("GloCopyright", kCopyright), T("FORM_TITLE"),
    T("FORM_VERSION"), T("FORM_STAND"), T("GloHelpPath"), T("GloHelpFile"), T("GloHelpUseFile"),
    T("GloHelpManFile"), B("GloReconcileActive", true), B("GloForceReconcileActive", false),
    B("GloSQLtraceOn", false), B("GloFreeSystemRes", false), I("GloDatarequestNum", 0),
    I("GloReconcileNum", 0), I("GloReconcileCode", 0), T("GloReconcileText"),
    T("GloReconcileTextLast"), T("GloLastSQL"), T("GloLastLayout"), T("GloLastLayoutname"),
    T("GloLastSQLParams"), B("GloNormalFormstyle", false), T("GloDBAMandant", "SYSTEM"),
    T("GloDBAGroup", "SYSTEM"), T("GloDBAUser", "ADMIN"), T("GloDBAUser_M1", "ADMIN_M1"),
    T("GloDBAUser_M2", "ADMIN_M2"), T("GloMain_Table"), T("GloMain_Alias"),
    T("GloMain_ID_List"), T("GloStaat", "DE"), T("GloStaat_Bez", "Deutschland"),
    T("GloS5200_SID", "-1"), T("GloS52_SID", "-1"), T("GloRef_Obj", "-1"), T("FB_FIELD", "FB"),
    T("FACHB_FIELD", "FACHB"), T("GloA010145_SID1", "-1"), T("GloA010145_SID2", "-1"),
    T("GloA010145_SID3", "-1"), T("GloCode_UVB"), T("GloCode_WKD"), T("GloCode_UAmt"),
    T("GloCode_Hersteller"), T("GloCode_Hersteller_LM"), T("GloCode_Hersteller_FAM"),
    T("GloCode_Hersteller_TAM"), T("GloCode_Erzeuger"), T("GloCode_Lieferant"),
    T("GloCode_Molkerei"), T("GloCode_Transporteur"), T("GloCode_Importeur"),
    T("GloCode_Speiseresteentsorger"), T("GloCode_Tierarzt"), T("GloCode_HofTierarzt"),
    T("GloLastTransRepliDate", "31.12.1920"), T("GloSQLEditWindowPos"),
    T("GloStdExternalLink"), I("GloGridRecordcountWarning", 0), T("GloSSID"),
    T("GloPondoSrvIniAlias"), T("GloSessionGUID"), T("GloS0140_SQL"), T("GloS5200_SQL"),
    T("GloS1711_LST_SQL"), T("GloS5010_SQL"), T("GloS0104_SQL"), I("GloPflichtColor", 65535),
    I("GloSollColor", 65280), B("GloInitCacheDatasources", true),
    {"GloSGUID", Kind::Guid, "", 0}, T("GloDB_ObjCode"),
};

}  // namespace

// Writes every table entry in order, so a name listed twice ends with its second value: GloStaat
// is first "" and then "DE". A second call resets every listed parameter to its default and
// replaces GloSGUID.
void initGloVars() {
  TnmqContext *context = nmqContext();
  // The missing context is caught before the loop, so no parameter is written in that case.
  if (!context) throw EnmqException(QStringLiteral("initGloVars : nmqContext fehlt."));
  for (const Registration &r : kRegistrations) {
    // Names are read as Latin-1, while text defaults are decoded as UTF-8.
    const QString name = QLatin1String(r.name);
    switch (r.kind) {
      case Kind::Text: context->SetGloParamStr(name, QString::fromUtf8(r.text)); break;
      case Kind::Bool: context->SetGloParamBool(name, r.number != 0); break;
      case Kind::Int: context->SetGloParamInt(name, r.number); break;
      case Kind::Guid: context->SetGloParamStr(name, newGuidStr()); break;
    }
  }
}
