// The settings of a connection by property name, as callers of the
// connection's getAppParam and setAppParam name them: the properties of
// TnmqConnectIni with their kinds. Names are matched ignoring case.
#pragma once

#include <QString>

#include "platform/variant.h"

class TnmqConnectIni;

enum class TAppParamKind { None, Boolean, Integer, Text };

// The kind of the named property; None when there is no such property.
TAppParamKind appParamKind(const QString &name);
// Booleans, integers and texts as such; an empty text for a
// name that is no property. The password is not given out this way: it
// reads as an empty text too.
Variant readAppParam(const TnmqConnectIni &settings, const QString &name);
// Sets an integer or Boolean property (Booleans: 0 false, anything else
// true). False, with nothing changed, for any other name.
bool writeAppParamInt(TnmqConnectIni &settings, const QString &name, int value);
