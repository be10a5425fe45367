// Reading and writing properties of components by name, through Qt's
// property system.
#pragma once

#include <QString>
#include <QVariant>

class QObject;

// Sets the named property to the value converted to an integer. False when
// the component has no such property.
bool setPropValue(QObject *component, const QString &name, const QVariant &value);
// value starts as the default; an existing property gives, by its kind:
// integers and pointers their number; enumerations a Boolean, True when the
// decimal text of the number begins with "1"; Booleans themselves;
// floating-point numbers, texts and variants their value; any other kind
// keeps the default.
void getPropValue(const QObject *component, const QString &name, const QVariant &defaultValue,
                  QVariant &value);
