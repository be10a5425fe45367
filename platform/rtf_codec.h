// The RTF codec of the text editor and the stored rich texts: plain text
// out of the bytes of a rich-text document (as rich-edit controls store it
// in blob columns and files) and a minimal document around a plain text.
// Formatting is not kept; the editor and the text blocks only need the
// characters and the paragraph breaks. Reading is rtfPlainText of
// platform/rtf_reader.h.
//
// Writing produces "{\rtf1\ansi\ansicpg1252\deff0{\fonttbl{\f0\fmodern
// Courier New;}}" CR LF "\f0\fs16 " followed by the text, "\par" CR LF
// between its lines, and "}". Characters outside ASCII are written as \'xx
// when Windows-1252 holds them, else as \uN with "?" as fallback; a tab as
// \tab; other control characters are left out.
#pragma once

#include <QByteArray>
#include <QString>

// The plain text of a document, its bytes read as Windows-1252 (RTF keeps
// other characters in escapes). Bytes that are no RTF document (see
// isRtfDocument) are text: UTF-8 when valid, else Windows-1252.
QString rtfToPlainText(const QByteArray &rtf);

// The minimal document holding text; CR LF, CR and LF each end a line.
// rtfToPlainText(plainTextToRtf(t)) gives t with its line breaks as CR LF.
QByteArray plainTextToRtf(const QString &text);

// Whether the bytes begin with "{\rtf".
bool isRtfDocument(const QByteArray &bytes);
