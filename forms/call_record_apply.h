// The part of a form's initialisation from its call record that needs
// neither database nor context: the record's option lines, style, mode,
// views, filter and list texts taken into the two parameter objects.
#pragma once

struct TnmqCallParams;
class TnmqStdFormParamsObj;
class TnmqStdFormDBGridParamsObj;

// Params := the record's Params lines; Formstyle := FormstyleFromText;
// Modus := stdfmod_Edit for an empty Modus text, else ModusFromText (the
// read-only rule of the notebook replication comes on top in the form's
// initialisation); StartViewMode and EnabledViewModes from the first and
// second ";"-part of ViewMode; each non-blank filter text and SqlText
// (-> SqlGrid) replaces its list, blank ones keep the design's lines;
// ExternalLinks is taken as it is.
void applyCallRecordTexts(const TnmqCallParams &record, TnmqStdFormParamsObj &params,
                          TnmqStdFormDBGridParamsObj &gridParams);
