// Connection texts of the MS SQL connection: the items of an ADO connection
// text or UDL file, setting items, the translation into an ODBC connection
// string, and passwords masked in texts that are shown or logged.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// One item of a connection text: key=value, or a bare word such as the
// provider at the head of a UDL's connection line.
struct TConnectionItem {
  QString key;  // trimmed
  QString value;  // trimmed, quotes and braces removed
  bool hasValue = false;
  int start = 0;  // the item's raw text in the source, without the ";"
  int length = 0;
  int valueStart = 0;  // the value's raw text (with its quotes or braces)
  int valueLength = 0;
};

// The items of text, split at ";" outside quoted values ("..." or '...',
// the quote doubled inside) and braced values ({...}, "}}" inside). Empty
// items are left out.
QList<TConnectionItem> parseConnectionText(const QString &text);
// Keys compare ignoring letter case and blanks ("User ID" = "userid").
bool sameConnectionKey(const QString &a, const QString &b);
// The value of the first item named key; defaultValue when there is none.
QString connectionTextValue(const QString &text, const QString &key,
                            const QString &defaultValue = QString());
// A value as an ADO connection text holds it: in double quotes (a quote
// inside doubled) when it holds ";" or a quote, begins with "{" or has
// blanks at its ends, so that it cannot spill into other items.
QString adoQuotedValue(const QString &value);
// Every key=value item of pairs set into text: the items of that name
// become key=value, or the item is appended. Other items keep their text.
QString setConnectionTextValues(const QString &text, const QString &pairs);
// The values of Password and PWD items replaced by "***"; the rest of the
// text stays as it is.
QString maskConnectionText(const QString &text);

// A UDL file's text: UTF-16LE with its byte-order mark, UTF-8 (with or
// without a mark), anything else Windows-1252.
QString decodeUdlText(const QByteArray &bytes);
// The connection line of a UDL file: the value of key Provider in section
// oledb (what follows "Provider="). False when the file cannot be read.
bool readUdlProviderLine(const QString &fileName, QString &line);

// An ADO connection text as an ODBC connection string. "File Name" loads
// that UDL file's line, the text's other items set over it. The provider
// becomes the driver (SQLOLEDB, SQLNCLI* and MSOLEDBSQL*: FreeTDS, any
// other: its own name) unless a Driver item names one; Data Source,
// Initial Catalog, User ID and Password become Server, Database, UID and
// PWD, Integrated Security=SSPI becomes Trusted_Connection=yes, Persist
// Security Info is dropped, other items pass unchanged. Values holding
// ";", "{" or "}" are braced with "}" doubled. Raises Exception when a
// named UDL file cannot be read.
QString odbcConnectionString(const QString &adoText);
