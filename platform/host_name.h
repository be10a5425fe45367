// The name of the computer the program runs on, as the installation's
// identity takes it in.
#pragma once

#include <QString>

// The host name. A test sets it for a child program with NMQ_HOST_NAME
// (read once); unset or empty, it is the computer's.
QString hostName();
