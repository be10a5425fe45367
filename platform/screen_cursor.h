// The screen's cursor of the class library: one value for the whole
// application, shown as Qt's override cursor.
#pragma once

// Cursors as the class library numbers them.
enum TCursor { crDefault = 0, crArrow = -2, crHourGlass = -11, crSQLWait = -17 };

TCursor screenCursor();
// crDefault removes the override; any other cursor replaces it.
void setScreenCursor(TCursor cursor);
