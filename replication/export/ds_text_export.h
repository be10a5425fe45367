// Exporting the shown fields of a datasource as delimited or fixed-width
// text, into a file or onto the clipboard.
//
// Delimited: one line per record, the shown fields' texts joined by the
// field separator; a value holding the separator is enclosed in the quote
// (a double quote when none is given), other string, memo and blob values
// in the quote, numbers bare. Float values carry the chosen decimal
// separator, line breaks become blanks. Fixed width: every value (header
// names too) cut or padded to its column's width, numbers to the right.
// Code page "DOS..." writes the OEM code page 850, anything else
// Windows-1252.
#pragma once

#include <QString>

class TnmqDatasource;

// The file name "clipboard" (any case) puts the text on the clipboard and
// writes no file; an empty one means GloUserPath + "temp.txt". With a
// dialog folder the save dialog "Speichern unter" is offered first, and an
// empty choice ends the export (True). Separators are names or texts
// (SeparatorByName): decimal "," when empty, field ";" when empty, line end
// CR LF when empty or "#13#10". True also without a datasource or dataset;
// False when the file cannot be opened.
bool exportDsDelimited(TnmqDatasource *datasource, const QString &fileName,
                       const QString &dialogFolder, const QString &decimalSeparator,
                       const QString &fieldSeparator, const QString &lineEnd,
                       const QString &codePage, const QString &quote, bool headerLine, bool append,
                       bool withProtocol, const QString &protocolTitle = QString());

// Column widths: string fields their size, others 12; in a datasource
// without records memo and blob fields textWidth (100 when 0 or less) and
// the other non-string fields 0. An error while writing is shown and
// answers False.
bool exportDsFixed(TnmqDatasource *datasource, const QString &fileName,
                   const QString &dialogFolder, const QString &decimalSeparator,
                   const QString &fieldSeparator, const QString &lineEnd,
                   const QString &codePage, int textWidth, bool headerLine, bool append,
                   bool withProtocol);
