// Per-user layouts (for example grid layouts of a form), kept in kvd_s5010
// and read through the table cache.
#pragma once

#include <QString>

class TnmqCustomConnection;

// The layout (column fieldName) of the user's row for the owner, or
// deflt when there is none, when no table cache exists, or when the row was
// saved before the owner's definition last changed. userSid blank: GloUserSID.
void loadUserLayout(TnmqCustomConnection *connection, int skz, const QString &code, const QString &deflt,
                    const QString &s5200Sid, const QString &s1711Sid, const QString &userSid,
                    const QString &fieldName, QString &layout);
// Stores the layout in GloUserSID's row for the owner (a blank layout
// deletes the row) and refreshes the cached layout rows. The code STANDARD
// finds its row without the report SID but stores it. True when saved.
bool saveUserLayout(TnmqCustomConnection *connection, int skz, const QString &code, const QString &layout,
                    const QString &s5200Sid, const QString &s1711Sid);

// The table cache's base statements of the layout rows (kvd_s5010) and of
// the objects (kvd_s0104) are the global parameters GloS5010_SQL and
// GloS0104_SQL; the kvd_s0104 rows must offer code and upd_date.
