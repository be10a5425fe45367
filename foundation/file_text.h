// A whole file as one text, its framed form for protocols, and waiting for
// a file or for time to pass while window messages go on. The texts are
// the base library's 8-bit texts: Windows-1252 on disk.
#pragma once

#include <QString>

// Creates the file new (replacing an old one) with the text's bytes. True
// when the text is not empty and the file was written completely.
bool saveStrToFile(const QString &file, const QString &text);
// The whole file as one text when it can be read (empty otherwise); True
// when the text is not empty.
bool loadFileToStr(const QString &file, QString &text);
// The file's contents, or empty.
QString readFileText(const QString &file);
// The contents between "Start"/"Ende" frame lines of 60 "-"; empty when the
// file has no contents.
QString framedFileText(const QString &file);
// The same for the part from byte from on (what was appended since the file
// held that many bytes); the whole file when it has fewer bytes now.
QString framedFileText(const QString &file, qint64 from);
// Processes pending window messages until the file exists and can be opened
// for reading and writing, for at most milliseconds on the clock's tick
// count. True when it could.
bool waitForFile(int milliseconds, const QString &file);
// Processes pending window messages until the time has passed on the
// clock's tick count.
void waitWithMessages(int milliseconds);
