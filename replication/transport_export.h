// The transport export: the rows of one open datasource as one block of a
// transport file (replication/transport_file.h), written into a file of its
// own (optionally through the temporary folder, with its ".md5" sidecar and
// a run protocol) or into a text file the caller holds open; and the
// routing of files through the temporary folder that the imports share.
#pragma once

#include <QString>

class QWidget;
class TnmqDatasource;
class TnmqProgressBar;
class TProtFile;
class TTxtFile;

// True on success with GloError empty. On failure GloError holds
// "Der Export konnte nicht durchgeführt werden.\r\n(" + reason + ")" (or the
// routing's own text) and a file of its own is left as it was before: a new
// one removed, an appended one cut back, no sidecar written. A cancel (the
// dialog's confirmed Cancel or GloCancel) fails with the reason
// "Abbruch durch Benutzer". GloCancel is cleared at the start.
//
// fileName gets ".TRP" when it has no extension "TRP" (own file only);
// mode 5 writes the header only; singleRecord exports the current record,
// selected in the header SQL by keyField's value. With openTarget nothing is
// opened, moved or checksummed and targetProtocol counts the rows.
bool transportExport(TnmqDatasource *datasource, const QString &fileName, bool append,
                     bool withProtocol, int mode, QWidget *ownerForm, const QString &keyField,
                     const QString &linkField, const QString &linkValue,
                     const QString &protocolTitle, bool protocolOption, bool showProgress,
                     bool reportAtEnd, bool singleRecord, TnmqProgressBar *progressBar = nullptr,
                     TTxtFile *openTarget = nullptr, TProtFile *targetProtocol = nullptr);
// The same, for callers that hold a datasource.
bool transportExportDs(TnmqDatasource *datasource, const QString &fileName, bool append,
                       bool withProtocol, int mode, QWidget *ownerForm, const QString &keyField,
                       const QString &linkField, const QString &linkValue,
                       const QString &protocolTitle, bool protocolOption, bool showProgress,
                       bool reportAtEnd, bool singleRecord,
                       TnmqProgressBar *progressBar = nullptr, TTxtFile *openTarget = nullptr,
                       TProtFile *targetProtocol = nullptr);

// With GloFileIOUseTempPath on: requestedName receives fileName, and
// fileName becomes the temporary folder's file of that name. With
// copyExisting an existing file and its sidecar are copied there; without,
// an old temporary file is deleted. False with GloError
// "Fehler beim Erzeugen der Temporär-Datei " + name + ":\r\n" + reason.
// With the option off nothing happens (requestedName = fileName) and the
// answer is True.
bool copyToTempPath(QString &fileName, QString &requestedName, bool copyExisting);
// Copies the temporary file back over requestedName (through a flushed
// ".tmp" beside it, then a rename) and sets fileName to requestedName.
// True without action when the names are equal or the option is off.
bool moveFromTempPath(QString &fileName, const QString &requestedName);
