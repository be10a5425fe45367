// The run settings: one text of name=value lines in the single row of
// kvd_s172201, held as lines while the program runs.
#include "data/apply_updates.h"
#include "foundation/text_values.h"
#include "manager/syncomat_core.h"
#include "platform/exceptions.h"
#include "platform/protocol_text.h"

QString TSyncomatCore::getParam(const QString &name) const {
  QString value;
  return getListValue(edParam_, name, QString(), QStringLiteral("="), value);
}

int TSyncomatCore::getParamInt(const QString &name) const { return getListInt(edParam_, name, 0); }

bool TSyncomatCore::getParamBool(const QString &name) const { return getListBool(edParam_, name, false); }

void TSyncomatCore::setParam(const QString &name, const QString &value) { setListValue(edParam_, name, value, 0); }

void TSyncomatCore::setParamBool(const QString &name, bool value) { setListBool(edParam_, name, value); }

QString TSyncomatCore::getparams() {
  try {
    if (dsS172201_.RecordCount() <= 0) {
      // The draw has said its reason. A row saved without its number would
      // stand as a key nobody drew: none is saved, the pass runs on the
      // defaults and the next start draws again.
      if (!dsS172201_.appendNmq()) {
        if (dsS172201_.DataSet()) dsS172201_.DataSet()->Cancel();
        return protocolText(u"Für die Einstellungen des Laufs konnte keine Nummer gezogen werden.");
      }
      dsS172201_.asString(QStringLiteral("bez"), caption_);
    }
    if (dsS172201_.isEmptyField(QStringLiteral("params"))) {
      if (!setparams(true)) return {};  // said by setparams
    }
    edParam_.SetText(dsS172201_.asString(QStringLiteral("params")));
    return {};
  } catch (const Exception &e) {
    return e.Message();
  }
}

bool TSyncomatCore::setparams(bool withDefaults) {
  try {
    if (withDefaults) {
      setParam(QStringLiteral("prot_days"), QStringLiteral("0"));
      setParam(QStringLiteral("time_int"), QStringLiteral("60"));
      setParam(QStringLiteral("record_info"), QStringLiteral("0"));
    }
    if (getParam(QStringLiteral("prot_days")).isEmpty()) setParam(QStringLiteral("prot_days"), QStringLiteral("0"));
    if (getParamInt(QStringLiteral("time_int")) < 1) setParam(QStringLiteral("prot_anz"), QStringLiteral("100"));
    if (getParamInt(QStringLiteral("record_info")) != 1) setParam(QStringLiteral("record_info"), QStringLiteral("0"));
    dsS172201_.asString(QStringLiteral("params"), edParam_.Text());
    return apply_updates_ds(connection_.get(), &dsS172201_, false) == 0;
  } catch (const Exception &e) {
    WriteProtocol(protocolText(u"Fehler in setparams()"), e.Message(), true, QString());
    return false;
  }
}
