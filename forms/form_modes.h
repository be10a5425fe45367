// The mode, style and view enumerations of the standard forms, the set of
// views, and the conversions from the texts of the call record. All text
// comparisons are exact and case-sensitive.
#pragma once

#include <QString>
#include <initializer_list>

enum TStdFormModus { stdfmod_Show, stdfmod_Edit, stdfmod_New, stdfmod_Dupli };
enum TStdFormFormstyle { stdffs_Container, stdffs_Normal, stdffs_Stayontop, stdffs_MDIChild, stdffs_Modal };
enum TStdFormViewmode { stdfvm_List, stdfvm_Both, stdfvm_Form, stdfvm_None };

// A set of views; element n in bit n.
class TStdFormViewmodes {
 public:
  constexpr TStdFormViewmodes() = default;
  constexpr TStdFormViewmodes(std::initializer_list<TStdFormViewmode> modes) {
    for (TStdFormViewmode m : modes) Include(m);
  }
  constexpr bool Contains(TStdFormViewmode mode) const { return (bits_ & bit(mode)) != 0; }
  constexpr void Include(TStdFormViewmode mode) { bits_ |= bit(mode); }
  constexpr void Exclude(TStdFormViewmode mode) { bits_ &= ~bit(mode); }
  constexpr bool IsEmpty() const { return bits_ == 0; }
  constexpr bool operator==(const TStdFormViewmodes &other) const = default;

 private:
  static constexpr unsigned bit(TStdFormViewmode mode) { return 1u << static_cast<unsigned>(mode); }
  unsigned bits_ = 0;
};

// "0" show, "1" edit, "2" new, "3" duplicate; any other text show.
TStdFormModus ModusFromText(const QString &text);
// "0" to "4" the five styles in their order; any other text container.
TStdFormFormstyle FormstyleFromText(const QString &text);
// "0" list, "1" both, "2" detail; any other text list (never "none").
TStdFormViewmode ViewModeFromText(const QString &text);
// List when the text contains "0", both for "1", detail for "2"; other
// characters are ignored, so an empty text gives the empty set.
TStdFormViewmodes ViewModesFromText(const QString &text);
