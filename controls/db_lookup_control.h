// TnmqDBLookupControl: a read-only display of a value looked up for the
// bound field: the result field of the lookup table's row whose key field
// holds the bound field's text. It always looks and acts disabled.
#pragma once

#include <QPointer>

#include "controls/db_field_binding.h"
#include "controls/nmq_edit.h"

class TnmqCustomConnection;

class TnmqDBLookupControl : public TnmqDBBound<TnmqEdit>, public TnmqConnectedControl {
  Q_OBJECT

 public:
  explicit TnmqDBLookupControl(QWidget *parent = nullptr);

  TnmqCustomConnection *Connection() const;
  // Refreshes; a freed connection is forgotten (and the display refreshed).
  void SetConnection(TnmqCustomConnection *connection);
  void SetFormConnection(QObject *connection) override;
  TDataSource *DataSource() const { return binding_.DataSource(); }
  void SetDataSource(TDataSource *source) { binding_.SetDataSource(source); }
  QString DataField() const { return binding_.DataField(); }
  void SetDataField(const QString &name) { binding_.SetDataField(name); }
  QString LookupTable;
  QString LookupField;
  QString LookupKeyField;
  int LookupSKZ() const { return lookupSkz_; }
  // A negative value is stored as -1 (no SKZ condition); refreshes.
  void SetLookupSKZ(int skz);

  // The text: empty, then with an open connection, the three lookup names
  // and an active link, the looked-up value.
  void Refresh();
  // After the form has set it up: refresh and disable.
  void Loaded();
  // The edit's enable, always with False.
  void enable(bool value, bool lock) override;

 private:
  QPointer<QObject> connection_;
  int lookupSkz_ = -1;
};
