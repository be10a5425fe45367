// oraErrorCode: the number the whole system uses as a database error's
// code.
#pragma once

#include <QString>

// The number between the first "ORA-" (any letter case) and the next ":";
// 99 when the text has no "ORA-", no ":" after it, or no integer between.
// Leading zeros are allowed: "ORA-00942: ..." gives 942.
int oraErrorCode(const QString &text);
