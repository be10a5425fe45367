// A row's latest change.
#include "replication/latest_change.h"

#include <algorithm>

#include "platform/dataset/dataset.h"
#include "platform/dataset/field.h"

TDateTime noChange() { return EncodeDate(1920, 12, 31); }

bool latestChange(const TDataSet *row, TDateTime &latest) {
  bool found = false;
  latest = noChange();
  for (const char *name : {"upd_date", "del_date"}) {
    const TField *field = row->FindField(QLatin1String(name));
    if (!field) continue;
    found = true;
    if (!field->IsNull()) latest = std::max(latest, field->AsDateTime());
  }
  return found;
}
