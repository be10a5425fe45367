// Finding the parameter markers of a statement (":name" and "?") outside
// quoted literals, quoted identifiers and comments, for drivers whose
// engine knows only positional "?" markers.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

struct SqlParameterMarkers {
  QString sql;                       // the statement with every marker as "?"
  QStringList names;                 // one per parameter: the name, "" for "?"
  std::vector<int> markerParameter;  // per marker, in order: its parameter index

  int parameterCount() const { return int(names.size()); }
  // Index of the named parameter (case-insensitive, without the colon), -1 if none.
  int indexOf(const QString &name) const;
};

// Scans sql once. A name used twice is one parameter at two markers, as
// Oracle binds it; each "?" is a parameter of its own. "::" is no marker.
SqlParameterMarkers scanParameterMarkers(const QString &sql);
