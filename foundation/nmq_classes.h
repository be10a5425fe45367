// Small base classes of the framework: the root object and the version
// record that components stream with themselves.
#pragma once

#include <QtGlobal>

#include "platform/tobject.h"

class TnmqObject : public TObject {};

struct TnmqVersion {
  quint16 Major = 0;
  quint16 Minor = 0;
  quint16 Build = 0;
  quint16 Revision = 0;
};
