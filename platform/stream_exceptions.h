// Exceptions of the class library's file streams: a file that cannot be
// opened or created ends the constructor of whatever opens it.
#pragma once

#include "platform/exceptions.h"

NMQ_DECLARE_EXCEPTION(EStreamError, Exception)
// "Datei <name> kann nicht geöffnet werden"; a text file adds a colon and
// the system's reason
NMQ_DECLARE_EXCEPTION(EFOpenError, EStreamError)
// "Datei <name> kann nicht erstellt werden", the same
NMQ_DECLARE_EXCEPTION(EFCreateError, EStreamError)
