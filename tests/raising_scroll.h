// A dataset that raises inside every walk with its controls disabled: its
// AfterScroll raises while the controls are disabled (tests of the routines
// that must enable them again however they are left). The error is no
// framework exception, so that the datasource's navigation, which reports
// those, lets it pass as it would a lack of memory.
#pragma once

#include <stdexcept>

#include "platform/dataset/dataset.h"

inline void raiseWhileControlsDisabled(TDataSet *dataSet) {
  dataSet->AfterScroll = [](TDataSet *scrolled) {
    if (scrolled->ControlsDisabled()) throw std::runtime_error("Fehler beim Blättern");
  };
}
