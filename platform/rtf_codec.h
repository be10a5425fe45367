// A small RTF codec: plain text out of a rich-text document (as rich-edit
// controls store it in blob columns) and a minimal document around a plain
// text. Formatting is not kept; the text editor and the text blocks only
// need the characters and the paragraph breaks.
//
// Reading understands groups, control words with their numeric parameter
// and the one delimiting blank, the control symbols \\ \{ \} \~ \- \_ and
// \'xx (a Windows-1252 byte), \uN with its \ucN fallback characters,
// \bin, and paragraph and tab words (\par, \line, \tab, a few typographic
// characters). Destination groups ("{\*...}", font and colour tables,
// style sheets, document information, pictures, headers and footers) are
// skipped. Raw line breaks inside the document are ignored, as RTF wants.
//
// Writing produces "{\rtf1\ansi\ansicpg1252\deff0{\fonttbl{\f0\fmodern
// Courier New;}}" CR LF "\f0\fs16 " followed by the text, each line closed
// by "\par" CR LF, and "}". Characters outside ASCII are written as \'xx
// when Windows-1252 holds them, else as \uN with "?" as fallback.
#pragma once

#include <QByteArray>
#include <QString>

// The plain text of a document; paragraphs are separated by CR LF and the
// break of the document's last paragraph is dropped (writers close every
// paragraph with \par). Bytes that do not start with "{\rtf" are no RTF
// document: they are taken as text, UTF-8 when valid, else Windows-1252.
QString rtfToPlainText(const QByteArray &rtf);

// The minimal document holding text; CR LF, CR and LF each end a line.
// rtfToPlainText(plainTextToRtf(t)) gives t with its line breaks as CR LF.
QByteArray plainTextToRtf(const QString &text);

// Whether the bytes look like an RTF document ("{\rtf" after blanks).
bool isRtfDocument(const QByteArray &bytes);
