// Messages to a separate viewer program (the SQL-log window), which listens
// on a local socket named after its window caption in the user's runtime
// folder (userRuntimeFolder: the user's alone), so that no other user of
// the machine can listen in. A listener that runs as another user is not
// sent anything either.
#pragma once

#include <QString>

// Sends one message: the data tag and the text, as the viewer reads it: the
// tag as a 32-bit little-endian number, the byte count of the text plus one
// as a 32-bit little-endian number, then the text's Windows-1252 bytes (a
// character outside the code page becomes '?') and one zero byte. Answers
// False, without any message, when no viewer of this user listens under
// that name or the send fails; waits at most a fraction of a second.
bool sendLocalMessage(const QString &viewerCaption, int dataTag, const QString &text);

// The socket a viewer with that caption listens on: the runtime folder and
// the caption; empty when the user has no runtime folder.
QString localMessageSocket(const QString &viewerCaption);

// The bytes that sendLocalMessage writes.
QByteArray localMessageBytes(int dataTag, const QString &text);
