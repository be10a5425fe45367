// Conversions from the mode, style and view texts of the call record.
#include "forms/form_modes.h"

namespace {

// The index of a one-digit text "0" .. "<count-1>", or -1.
int digitIndex(const QString &text, int count) {
  // Only a single character can be valid: "10" or "" gives -1.
  if (text.size() != 1) return -1;
  // "3" gives 3. A character below '0' makes digit negative, so the range check rejects it as
  // well.
  const int digit = text.at(0).unicode() - u'0';
  return digit >= 0 && digit < count ? digit : -1;
}

}  // namespace

TStdFormModus ModusFromText(const QString &text) {
  const int index = digitIndex(text, 4);
  return index < 0 ? stdfmod_Show : static_cast<TStdFormModus>(index);
}

TStdFormFormstyle FormstyleFromText(const QString &text) {
  const int index = digitIndex(text, 5);
  return index < 0 ? stdffs_Container : static_cast<TStdFormFormstyle>(index);
}

TStdFormViewmode ViewModeFromText(const QString &text) {
  const int index = digitIndex(text, 3);
  // The count is 3, so "3" is rejected and stdfvm_None is never returned.
  return index < 0 ? stdfvm_List : static_cast<TStdFormViewmode>(index);
}

TStdFormViewmodes ViewModesFromText(const QString &text) {
  TStdFormViewmodes modes;
  // Each digit is tested separately, in any order and with repeats: "20" gives list and detail,
  // and "12" gives both and detail.
  if (text.contains(QLatin1Char('0'))) modes.Include(stdfvm_List);
  if (text.contains(QLatin1Char('1'))) modes.Include(stdfvm_Both);
  if (text.contains(QLatin1Char('2'))) modes.Include(stdfvm_Form);
  return modes;
}
