// TPropertyStorerXML: the entries of the filter dialog's controls as an
// XML text, and their restoring from such a text.
//
// The document, as written:
//   <?xml version="1.0" encoding="UTF-8"?>
//   <dynamiccontrols_property_store>
//     <DEF.name classname="TDynamicEdit">      one element per stored control,
//       <enabled>True</enabled>                 named by its full Name, in
//       <visible>True</visible>                 list order
//       <top>16</top> <left>96</left> <height>21</height> <width>188</width>
//       <value>...</value>
//       <compareoperator>&gt;=</compareoperator>   compare frames only
//       <text>...</text>                           lookup edits only
//     </DEF.name>
//   </dynamiccontrols_property_store>
// Stored are edits, mask edits, spin edits, check boxes, radio buttons,
// date frames, compare frames and lookup edits; sheets, group boxes,
// labels and panels are not. The caller keeps the text with its line
// breaks replaced by blanks, which reads back the same.
#pragma once

#include <QString>

class TDynamicControlList;

class TPropertyStorerXML {
 public:
  explicit TPropertyStorerXML(TDynamicControlList *controls) : controls_(controls) {}

  // The XML of the controls; empty without a list.
  void Store(QString &xmlText) const;
  // Applies the stored entries to the controls of the same name and class
  // (others are skipped): enabled, visible, geometry, "value" and the
  // kind's own entries, with the control's change reports off; then its
  // OnChange runs, so the criterion takes the value. Rules do not run. A
  // text that is empty, no XML or of another root restores nothing.
  void Restore(const QString &xmlText) const;

 private:
  TDynamicControlList *controls_;
};
