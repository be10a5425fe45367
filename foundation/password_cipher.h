// Decipherment of stored passwords (connection file, engine settings): hex
// text of a Base64 text of the RC4 cipher text, RC4 keyed with the SHA-1
// digest of a key text. The system only deciphers.
#pragma once

#include <QByteArray>
#include <QString>

// The key text used when a caller passes a blank one. It is a process-wide
// setting whose default is the key that existing files were enciphered with;
// start-up code may replace it. A blank text restores the default.
QString DefaultCryptKey();
void setDefaultCryptKey(const QString &keyText);

// The plain password, or empty text for a blank stored text and, with
// fromHex, for a stored text that is not an even number (at least 8) of
// upper-case hex digits after trimming. A blank key text means
// DefaultCryptKey(). A wrong key or damaged text gives wrong bytes: nothing
// checks the plain text. The cipher state is wiped before returning; the
// result must never be logged or shown.
QByteArray DecryptText(const QByteArray &stored, const QByteArray &keyText, bool fromHex);
// The same over Windows-1252 texts.
QString DecryptText(const QString &stored, const QString &keyText, bool fromHex);
