// The data-aware lookup display.
#include "controls/db_lookup_control.h"

#include "controls/edit_control.h"
#include "data/custom_connection.h"
#include "data/db_utils.h"

TnmqDBLookupControl::TnmqDBLookupControl(QWidget *parent)
    : TnmqDBBound(parent) {
  setReadOnly(true);
  // Each data change on the bound link recomputes the looked-up text, so moving to another record
  // updates the display.
  binding_.Link().OnDataChange = [this] { Refresh(); };
}

TnmqCustomConnection *TnmqDBLookupControl::Connection() const {
  return qobject_cast<TnmqCustomConnection *>(connection_.data());
}

void TnmqDBLookupControl::SetConnection(TnmqCustomConnection *connection) {
  // Only the destroyed handler connected below is dropped; without this, destroying an earlier
  // connection would still clear the new one.
  if (connection_) disconnect(connection_, &QObject::destroyed, this, nullptr);
  connection_ = connection;
  if (connection)
    connect(connection, &QObject::destroyed, this, [this] {
      connection_ = nullptr;
      Refresh();
    });
  Refresh();
}

void TnmqDBLookupControl::SetFormConnection(QObject *connection) {
  SetConnection(qobject_cast<TnmqCustomConnection *>(connection));
}

void TnmqDBLookupControl::SetLookupSKZ(int skz) {
  // -1 stands for "no SKZ condition"; Refresh passes it on as an empty string.
  lookupSkz_ = skz < 0 ? -1 : skz;
  Refresh();
}

void TnmqDBLookupControl::Refresh() {
  // The text is cleared first, so each early return leaves the display empty rather than showing a
  // stale value.
  setText(QString());
  TnmqCustomConnection *connection = Connection();
  if (!connection || !connection->Connected() || LookupTable.isEmpty() || LookupField.isEmpty() ||
      LookupKeyField.isEmpty() || !binding_.Link().Active())
    return;
  const QString skz = lookupSkz_ < 0 ? QString() : QString::number(lookupSkz_);
  setText(dbLookup(connection, LookupTable, skz, binding_.FieldText(), LookupKeyField, LookupField,
                   QStringLiteral(";")));
}

void TnmqDBLookupControl::Loaded() {
  Refresh();
  // The enable override forces false whatever is passed; only the lock flag matters here.
  enable(false, false);
}

void TnmqDBLookupControl::enable(bool, bool lock) { TnmqEdit::enable(false, lock); }
