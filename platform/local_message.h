// Messages to a separate viewer program (the SQL-log window), which listens
// on a local socket named after its window caption.
#pragma once

#include <QString>

// Sends one message: the data tag and the text. Wire format: the tag as a
// 32-bit little-endian number, the length of the UTF-8 text as a 32-bit
// little-endian number, then the text. Answers False, without any message,
// when no viewer listens under that name or the send fails; waits at most a
// fraction of a second.
bool sendLocalMessage(const QString &viewerCaption, int dataTag, const QString &text);

// The bytes that sendLocalMessage writes.
QByteArray localMessageBytes(int dataTag, const QString &text);
