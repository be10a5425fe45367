// Base exception: keeps the message as text and as UTF-8 for what().
#include "platform/exceptions.h"

Exception::Exception(const QString &message) : message_(message), utf8_(message.toUtf8()) {}
