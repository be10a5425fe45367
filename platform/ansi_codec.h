// Windows-1252 ("ANSI") text: conversion between QString and the bytes that
// travel in transport files, sidecars and protocol files, and the two case
// foldings the system uses (ASCII only, and the whole code page).
#pragma once

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringView>

// Bytes in Windows-1252 to text. Every byte maps to one character; the five
// bytes the code page leaves undefined map to U+0081, U+008D, U+008F,
// U+0090 and U+009D, so any byte sequence survives a round trip.
QString fromAnsi(const QByteArray &bytes);
QString fromAnsi(const char *data, qsizetype size);
// Bytes in Windows-1252 to the UTF-8 bytes of the same text (as
// fromAnsi(bytes).toUtf8() gives them), without the text between: sized
// before it is built, and the bytes themselves, shared, when all are ASCII.
QByteArray ansiToUtf8(const QByteArray &bytes);

// Text to Windows-1252 bytes. A character the code page cannot hold
// becomes '?' (each half of a surrogate pair one '?').
QByteArray toAnsi(const QString &text);
// The same; complete is set false when a character had to become '?'.
QByteArray toAnsi(const QString &text, bool &complete);
// The same bytes appended to out.
void appendAnsi(QByteArray &out, QStringView text, bool &complete);
// The bytes of a text held as Latin-1 (one byte a character) appended to
// out, as appendAnsi appends that text, without building it.
void appendAnsiLatin1(QByteArray &out, const char *latin1, qsizetype size, bool &complete);

// True when the character has a Windows-1252 byte.
bool isAnsiChar(QChar c);

// Case folding of the whole code page (umlauts, accented letters), as the
// ANSI upper/lower conversion of a Windows-1252 locale does it, so that
// names fold as peers fold them. A character
// whose case partner is outside the code page (or is two characters, like
// the sharp s) stays as it is.
QChar ansiUpperChar(QChar c);
QChar ansiLowerChar(QChar c);
QString ansiUpperCase(const QString &text);
QString ansiLowerCase(const QString &text);

// Case folding of A-Z / a-z only; every other character stays.
QChar asciiUpperChar(QChar c);
QChar asciiLowerChar(QChar c);
QString asciiUpperCase(const QString &text);
QString asciiLowerCase(const QString &text);

// Comparison ignoring ASCII case only: <0, 0, >0 like strcmp.
int compareTextAscii(const QString &a, const QString &b);
bool sameTextAscii(const QString &a, const QString &b);
// Comparison ignoring the code page's case (umlauts fold too).
int compareTextAnsi(const QString &a, const QString &b);
bool sameTextAnsi(const QString &a, const QString &b);
