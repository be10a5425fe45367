// The framework's own exceptions: misuse and bad arguments, and a program
// that cannot start.
#pragma once

#include "platform/exceptions.h"

NMQ_DECLARE_EXCEPTION(EnmqException, Exception)
NMQ_DECLARE_EXCEPTION(EnmqStartUp, EnmqException)
