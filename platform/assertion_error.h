// The class library's assertion failure: a programming error detected at
// run time.
#pragma once

#include "platform/exceptions.h"

NMQ_DECLARE_EXCEPTION(EAssertionFailed, Exception)
