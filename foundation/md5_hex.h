// MD5 digests as hex text: upper case for texts (record checksums, password
// hashes of the user table), lower case for whole files (".md5" sidecars).
#pragma once

#include <QByteArray>
#include <QString>

// MD5 of the bytes as 32 upper-case hex digits.
QString Md5Hex(const QByteArray &text);
// MD5 of the text's Windows-1252 bytes as 32 upper-case hex digits.
QString Md5Hex(const QString &text);
inline QString Md5Hex(const char *text) { return Md5Hex(QByteArray(text)); }

// Empty for a blank text; otherwise Md5Hex of the text with leading and
// trailing blanks and control characters removed and upper-cased by the
// code page's rules (umlauts included).
QString Md5HexUpperTrim(const QString &text);

// MD5 of the file's bytes as 32 lower-case hex digits.
// WARNING: a missing or unreadable file gives the digest of no bytes, the
// same as an empty file; whoever verifies a file against its digest must
// check first that the file exists and can be read.
QString Md5FileHex(const QString &fileName);
