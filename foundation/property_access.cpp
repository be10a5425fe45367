// setPropValue and getPropValue.
#include "foundation/property_access.h"

#include <QMetaProperty>
#include <QObject>

namespace {

// The name is converted to Latin-1 for the lookup. A null component or an unknown name answers
// false and leaves property untouched.
bool findProperty(const QObject *component, const QString &name, QMetaProperty &property) {
  if (!component) return false;
  const QMetaObject *meta = component->metaObject();
  const int index = meta->indexOfProperty(name.toLatin1().constData());
  if (index < 0) return false;
  property = meta->property(index);
  return true;
}

QVariant ordinalValue(const QMetaProperty &property, const QVariant &raw,
                      const QVariant &defaultValue) {
  // Enumerations become a Boolean from the decimal text of the raw number: 1, 10 and 150 give
  // true; 0, 2 and -1 give false.
  if (property.isEnumType()) return QString::number(raw.toLongLong()).startsWith(QLatin1Char('1'));
  // The choice follows the type of the value read, not the declared type of the property.
  switch (raw.metaType().id()) {
    case QMetaType::Bool: return raw.toBool();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::UChar: return raw.toInt();
    case QMetaType::Double:
    case QMetaType::Float: return raw.toDouble();
    case QMetaType::QString: return raw.toString();
    case QMetaType::QVariant: return raw;
    // Every type not listed, for example a list or a date, answers the caller's default.
    default: return defaultValue;
  }
}

}  // namespace

bool setPropValue(QObject *component, const QString &name, const QVariant &value) {
  QMetaProperty property;
  if (!findProperty(component, name, property)) return false;
  // The value is always written as an integer, so a text "12" becomes 12 and a text that is not a
  // number becomes 0. The result of write is ignored, so true only says the property exists.
  property.write(component, QVariant(value.toInt()));
  return true;
}

void getPropValue(const QObject *component, const QString &name, const QVariant &defaultValue,
                  QVariant &value) {
  // The default is set first so that both an unknown property and an unlisted type leave it in
  // value.
  value = defaultValue;
  QMetaProperty property;
  if (!findProperty(component, name, property)) return;
  value = ordinalValue(property, property.read(component), defaultValue);
}
