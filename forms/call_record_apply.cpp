// Taking the texts of a call record into a form's parameter objects.
#include "forms/call_record_apply.h"

#include "forms/form_params.h"
#include "foundation/call_params.h"
#include "foundation/small_text_routines.h"

namespace {

// Only a text that is not empty by isEmpty replaces the list's lines; otherwise the design's lines
// stay.
void replaceWhenGiven(TStringList &list, const QString &text) {
  if (!isEmpty(text)) list.SetText(text);
}

TStdFormModus modusOf(const QString &text) {
  // Only an exactly empty text gives stdfmod_Edit; any other text, blanks included, goes through
  // ModusFromText.
  return text.isEmpty() ? stdfmod_Edit : ModusFromText(text);
}

}  // namespace

void applyCallRecordTexts(const TnmqCallParams &record, TnmqStdFormParamsObj &params,
                          TnmqStdFormDBGridParamsObj &gridParams) {
  // Params is always replaced, even by an empty text.
  params.Params().SetText(record.Params);
  params.Formstyle = FormstyleFromText(record.FormStyle);
  params.Modus = modusOf(record.Modus);
  // "A;B,C" gives "A" as the start view and "B,C" as the enabled views; without a ";" the second
  // part is empty.
  gridParams.StartViewMode = ViewModeFromText(record.ViewMode.section(QLatin1Char(';'), 0, 0));
  gridParams.EnabledViewModes = ViewModesFromText(record.ViewMode.section(QLatin1Char(';'), 1, 1));
  replaceWhenGiven(params.SqlFilter(), record.SqlFilter);
  replaceWhenGiven(params.SqlFilterBasic(), record.SqlFilterBasic);
  replaceWhenGiven(params.SqlFilterDefault(), record.SqlFilterDefault);
  replaceWhenGiven(params.SqlFilterAll(), record.SqlFilterAll);
  replaceWhenGiven(params.SqlFilterNew(), record.SqlFilterNew);
  replaceWhenGiven(gridParams.SqlGrid(), record.SqlText);
  gridParams.ExternalLinks = record.ExternalLinks;
}
