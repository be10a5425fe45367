// Storing and restoring the entries of the filter dialog as XML.
#include "forms/property_storer_xml.h"

#include <QMap>
#include <QStringList>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <vector>

#include "forms/filter_dynamic_controls.h"

namespace {

// Root element name. readEntries compares it case-insensitively, so a document whose root differs
// only in letter case still restores.
const QString kRoot = QStringLiteral("dynamiccontrols_property_store");
const QString kCompare = QStringLiteral("TDynamicCompareEditFrame");
const QString kMatch = QStringLiteral("TDynamicMatchEdit");

// Store writes an element only for a class name in this list. Any other control in the list gets
// no element at all, so Restore cannot touch it either.
bool isStored(const QString &className) {
  static const QStringList stored = {
      QStringLiteral("TDynamicEdit"),     QStringLiteral("TDynamicMaskEdit"),      QStringLiteral("TDynamicSpinEdit"),
      QStringLiteral("TDynamicCheckBox"), QStringLiteral("TDynamicRadioButton"),   QStringLiteral("TDynamicDateEditFrame"),
      kCompare,                           kMatch};
  return stored.contains(className);
}

// apply reads these texts back by a case-insensitive comparison with "True". Any other text,
// including a missing element, restores as false.
QString boolText(bool on) { return on ? QStringLiteral("True") : QStringLiteral("False"); }

// One stored element: its name, class name and child texts.
struct Entry {
  QString name, className;
  // Keyed by the lower-cased child element name, so <Value> and <value> land on the same key. A
  // repeated child overwrites the earlier one.
  QMap<QString, QString> values;
};

// All entries of the document; false when it is no XML or of another root.
bool readEntries(const QString &xml, std::vector<Entry> &entries) {
  QXmlStreamReader reader(xml);
  // A text that is not XML, or whose first element is another root, fails here before any entry is
  // collected.
  if (!reader.readNextStartElement() || reader.name().compare(kRoot, Qt::CaseInsensitive) != 0) return false;
  while (reader.readNextStartElement()) {
    Entry entry;
    entry.name = reader.name().toString();
    entry.className = reader.attributes().value(QStringLiteral("classname")).toString();
    // Each child is read as text with its nested elements included, which also consumes its end
    // tag. When this loop ends, the entry's own end tag has been reached.
    while (reader.readNextStartElement()) {
      const QString key = reader.name().toString().toLower();
      entry.values[key] = reader.readElementText(QXmlStreamReader::IncludeChildElements);
    }
    entries.push_back(entry);
  }
  // Broken XML after well-formed entries still answers false. Restore then applies none of them,
  // not just the readable part.
  return !reader.hasError();
}

void apply(TDynamicControl &control, const Entry &entry) {
  // A missing key gives an empty string. number turns that, or any non-numeric text, into 0, so a
  // missing geometry element places the control at 0.
  const auto value = [&entry](const char *key) { return entry.values.value(QString::fromLatin1(key)); };
  const auto number = [&value](const char *key) { return value(key).toInt(); };
  control.EventsEnabled = false;
  control.SetEnabled(value("enabled").compare(QLatin1String("True"), Qt::CaseInsensitive) == 0);
  control.SetVisible(value("visible").compare(QLatin1String("True"), Qt::CaseInsensitive) == 0);
  control.SetBounds(QRect(number("left"), number("top"), number("width"), number("height")));
  control.SetProperty(QStringLiteral("value"), Variant(value("value")));
  if (entry.className == kCompare) control.SetProperty(QStringLiteral("compareoperator"), Variant(value("compareoperator")));
  // The flag is true exactly when a non-empty "value" was stored. The lookup's text is passed
  // alongside it.
  if (entry.className == kMatch) control.RestoreMatch(!value("value").isEmpty(), value("text"));
  control.EventsEnabled = true;
  // After change reports are back on, OnChange runs once with all entries set, instead of once for
  // each setter above.
  if (control.OnChange) control.OnChange(&control);
}

}  // namespace

void TPropertyStorerXML::Store(QString &xmlText) const {
  // Cleared first, so a storer without a list leaves an empty text rather than the caller's old
  // contents.
  xmlText.clear();
  if (!controls_) return;
  QXmlStreamWriter writer(&xmlText);
  writer.setAutoFormatting(true);
  writer.writeStartDocument();
  writer.writeStartElement(kRoot);
  for (int i = 0; i < controls_->Count(); ++i) {
    const TDynamicControl &control = *controls_->Items(i);
    if (!isStored(control.ClassName())) continue;
    const QRect r = control.Bounds();
    writer.writeStartElement(control.Name);
    writer.writeAttribute(QStringLiteral("classname"), control.ClassName());
    writer.writeTextElement(QStringLiteral("enabled"), boolText(control.GetEnabled()));
    writer.writeTextElement(QStringLiteral("visible"), boolText(control.Visible()));
    writer.writeTextElement(QStringLiteral("top"), QString::number(r.top()));
    writer.writeTextElement(QStringLiteral("left"), QString::number(r.left()));
    writer.writeTextElement(QStringLiteral("height"), QString::number(r.height()));
    writer.writeTextElement(QStringLiteral("width"), QString::number(r.width()));
    writer.writeTextElement(QStringLiteral("value"), control.PropertyText(QStringLiteral("value")));
    if (control.ClassName() == kCompare)
      writer.writeTextElement(QStringLiteral("compareoperator"), control.PropertyText(QStringLiteral("compareoperator")));
    if (control.ClassName() == kMatch)
      writer.writeTextElement(QStringLiteral("text"), control.MatchState() ? control.MatchState()->Text : QString());
    writer.writeEndElement();
  }
  writer.writeEndElement();
  writer.writeEndDocument();
}

void TPropertyStorerXML::Restore(const QString &xmlText) const {
  if (xmlText.isEmpty() || !controls_) return;
  std::vector<Entry> entries;
  if (!readEntries(xmlText, entries)) return;
  for (const Entry &entry : entries) {
    TDynamicControl *control = controls_->FindByName(entry.name, false);
    // Both the name and the class must agree. A control that now has another class under the
    // stored name keeps its current state.
    if (control && control->ClassName() == entry.className) apply(*control, entry);
  }
}
