// The transport export of one datasource as one block, and the routing of
// files through the temporary folder.
//
// A failed or cancelled export leaves its own file as it found it: a file it
// created is removed, a file it appended to is cut back to its old length
// with its old sidecar, so an importer never takes a partial block. It
// fails when a row, the file's final flush, its protocol, the move back
// from the temporary folder or the sidecar fails.
#include "replication/export/transport_export.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <optional>
#include <utility>
#include <vector>

#include "data/datasource.h"
#include "data/sql_surgery.h"
#include "foundation/context.h"
#include "foundation/context_values.h"
#include "foundation/file_errors.h"
#include "foundation/file_routines.h"
#include "foundation/message_output.h"
#include "foundation/progress_controls.h"
#include "foundation/progress_dialog.h"
#include "foundation/prot_file.h"
#include "foundation/small_text_routines.h"
#include "foundation/temp_folder.h"
#include "foundation/txt_file.h"
#include "platform/dataset/dataset.h"
#include "platform/dataset/field.h"
#include "platform/durable_file.h"
#include "platform/protocol_text.h"
#include "platform/system_error_text.h"
#include "replication/export/dataset_record_source.h"
#include "replication/export/transport_parts.h"
#include "replication/export/transport_row_writer.h"
#include "replication/file/md5_sidecar.h"
#include "replication/file/transport_file.h"

QStringList transportExportReplacedChars;

namespace {

const QString cancelReason = QStringLiteral("Abbruch durch Benutzer");

bool useTempPath() {
  return nmqContext() && nmqContext()->GetGloParamBool(QStringLiteral("GloFileIOUseTempPath"), false);
}

// ": " and why the file did not reach the disk whole, where the system
// said it.
QString withReason(const TTxtFile &file) {
  const QString reason = file.SystemErrorText();
  return reason.isEmpty() ? QString() : QStringLiteral(": ") + reason;
}

QString withTrpExtension(const QString &fileName) {
  if (QFileInfo(fileName).suffix().compare(QStringLiteral("TRP"), Qt::CaseInsensitive) == 0)
    return fileName;
  return fileName + QStringLiteral(".TRP");
}

QString sqlLiteral(const QString &value) {
  if (isInteger(value, false)) return value;
  return QLatin1Char('\'') + QString(value).replace(QLatin1Char('\''), QStringLiteral("''")) +
         QLatin1Char('\'');
}

// One export call, run step by step.
class TransportExportRun {
 public:
  explicit TransportExportRun(const TransportExportRequest &request) : r_(request) {}
  bool Execute();

 private:
  QString checkSource();
  QString openOutput();
  void openProtocol();
  void beginProgress();
  QString writeBlock();
  QString writeHeader(int count);
  QString headerWithoutRoom(int count);
  // Blocks whose import deletes before it writes go whole into one file.
  bool mayCut() const { return r_.mode != 2 && r_.mode != 4 && r_.mode != 5; }
  QString writeRows(TDataSetRecordSource &source);
  QString queueRows(TDataSetRecordSource &source, TTransportRowWriter &rows, bool &rowFailed);
  void endRows(const TTransportRowWriter &rows);
  QString nextFile();
  int recordCount() const;
  bool moveToRecord(int written);
  QString keyText() const;
  QString rowFailure();
  bool stepProgress(int recordNumber, int recordCount);
  void noteReplacedChars(int fieldIndex);
  void addNote(const QString &line);
  QString finish();
  QString deliver();

  TransportExportRequest r_;
  QString sql_;
  QString requestedName_;
  std::unique_ptr<TTxtFile> ownFile_;
  std::unique_ptr<TProtFile> ownProtocol_;
  TTxtFile *file_ = nullptr;
  TProtFile *protocol_ = nullptr;
  TfrmProgressDlg *dialog_ = nullptr;
  TOutputFileRestorer restorer_;
  std::optional<TTempPathCopy> workingCopy_;
  bool controlsDisabled_ = false;
  // While rows are queued, their notes wait with their row's index until
  // the rows are written, so a row never written adds none.
  bool holdNotes_ = false;
  int noteRow_ = 0;
  std::vector<std::pair<int, QString>> heldNotes_;
  QString fieldNames_;
  // The block's rows: queued so far (the index of the next record), and
  // those in the files before the open one. pending_: the current record
  // waits to be added again (it found no room in the file before).
  int queued_ = 0, done_ = 0;
  bool pending_ = false, noRoom_ = false;
};

QString TransportExportRun::checkSource() {
  if (!r_.datasource) return QStringLiteral("Datasource ist nil");
  sql_ = r_.blockSql.isEmpty() ? r_.datasource->GetInternLastSQL() : r_.blockSql;
  if (r_.blockSql.isEmpty() && !r_.oneTableChecked && !sqlGetFromTable(sql_, 2, true).isEmpty())
    return QStringLiteral("SQL-Abfrage ist zu komplex (mehr als eine Tabelle)");
  TDataSet *dataSet = r_.datasource->DataSet();
  if (!dataSet || !dataSet->Active()) return QStringLiteral("Datasource ist nil");
  if (!r_.blockSql.isEmpty()) return {};
  if (dataSet->Filtered() && !dataSet->Filter().trimmed().isEmpty())
    sql_ = sqlAddWhere(sql_, dataSet->Filter(), false);
  if (r_.singleRecord) {
    TField *key = dataSet->FindField(r_.keyField);
    const QString value = key ? key->AsString() : QString();
    sql_ = sqlAddWhere(sql_, r_.keyField + QStringLiteral(" = ") + sqlLiteral(value), false);
  }
  return {};
}

QString TransportExportRun::openOutput() {
  if (r_.parts) {
    file_ = r_.parts->File();
    protocol_ = r_.targetProtocol;
    return {};
  }
  if (r_.openTarget) {
    file_ = r_.openTarget;
    protocol_ = r_.targetProtocol;
    return {};
  }
  const QString failed = transportFileNotCreated(r_.fileName);
  try {
    if (!OpenTxtFile(ownFile_, r_.fileName, !r_.append, false, r_.append, false, false, false))
      return failed;
  } catch (const Exception &e) {
    return e.Message();  // names the file and why
  }
  file_ = ownFile_.get();
  if (r_.withProtocol) openProtocol();
  return {};
}

void TransportExportRun::openProtocol() {
  QString name;
  BuildProtocolFileName(r_.fileName, gloParamStr(QStringLiteral("GloProtPath")), name);
  const QString title =
      r_.protocolTitle.isEmpty() ? r_.datasource->objectName() : r_.protocolTitle;
  OpenProtocol(ownProtocol_, name, QStringLiteral("Transport-Export"), title, r_.fileName,
               gloParamStr(QStringLiteral("GloUserCaption")), sql_, r_.append, r_.protocolOption);
  protocol_ = ownProtocol_.get();
}

void TransportExportRun::beginProgress() {
  if (!r_.showProgress) return;
  dialog_ = BeginProgress(r_.ownerForm, QStringLiteral("Export: ") + r_.fileName,
                          firstLine(sql_) + QStringLiteral("..."), 1, true);
  if (dialog_) dialog_->SetMessage(QStringLiteral("Satzanzahl wird ermittelt..."));
}

QString TransportExportRun::writeBlock() {
  const int count = r_.singleRecord ? 0 : recordCount() - 1;
  if (dialog_) {
    dialog_->SetMessage(QStringLiteral("Export: ") + r_.fileName);
    dialog_->SetMax(count + 1);
  }
  if (r_.progressBar) r_.progressBar->SetMax(count + 1);
  TDataSetRecordSource source(*r_.datasource->DataSet());
  source.OnReplacedChars = [this](int index) { noteReplacedChars(index); };
  QStringList names;
  for (int i = 0; i < source.FieldCount(); ++i) names << source.FieldName(i);
  fieldNames_ = names.join(QLatin1Char(';'));
  if (r_.parts) r_.parts->BeginBlock(mayCut());
  QString reason = writeHeader(count);
  if (!reason.isEmpty()) return reason;
  controlsDisabled_ = r_.datasource->disableControls();
  if (r_.mode == 5) return {};
  if (!r_.parts && r_.singleRecord)
    return TransportExportRecord(source, source.FieldCount() - 1, *file_, protocol_) ? QString()
                                                                                     : rowFailure();
  if (r_.singleRecord && source.Eof()) return rowFailure();
  return writeRows(source);
}

// The block's prefix and header with the count given, promised to the
// parts' open file like a row: a header that ends a tree (a detail block
// without rows) takes the file beyond the bound as surely as a row.
QString TransportExportRun::writeHeader(int count) {
  const QString header = transportHeaderText(count, sql_, fieldNames_, r_.mode, r_.withProtocol, r_.keyField,
                                             r_.linkField, r_.linkValue);
  const qint64 written = writeTransportBlockHeader(*file_, header);
  if (written < 0)
    return transportFileNotCreated(r_.fileName) + withReason(*file_);
  if (!r_.parts || r_.parts->Take(written)) return {};
  return headerWithoutRoom(count);
}

// The header just written found no room in the open file. A unit goes on
// in the next file (its caller moves it there), a block that others went
// before begins again in the next one; a header that starts its file, or a
// unit that does, fits in no file.
QString TransportExportRun::headerWithoutRoom(int count) {
  TTransportParts &parts = *r_.parts;
  if (parts.InUnit() || parts.BlockStartsFile()) {
    parts.SetOverflow(sqlGetFromTable(sql_, 1, false), keyText());
    return QStringLiteral("Datei ") + r_.fileName + QStringLiteral(": kein Platz für den Satz");
  }
  QString error;
  if (!parts.CutBlock(0, error)) return error;
  file_ = parts.File();
  parts.BeginBlock(mayCut());
  return writeHeader(count);
}

int TransportExportRun::recordCount() const {
  if (r_.singleRecord) return 1;
  return r_.records ? int(r_.records->size()) : r_.datasource->RecordCount();
}

// Puts the dataset on the block's record after written ones; false after
// the last. A single record is the current one.
bool TransportExportRun::moveToRecord(int written) {
  if (r_.singleRecord) return written == 0 && !r_.datasource->eof();
  if (!r_.records) {
    if (written == 0) r_.datasource->first();
    else r_.datasource->next();
    return !r_.datasource->eof();
  }
  if (written >= r_.records->size()) return false;
  TDataSet *dataSet = r_.datasource->DataSet();
  if (dataSet->Eof() || dataSet->Bof()) dataSet->First();  // leaves the end behind
  dataSet->SetRecNo(r_.records->at(written));
  return !dataSet->Eof();
}

// The rows, in as many files as they need (parts): each writer writes into
// one file; a row that finds no room there is added again in the next.
QString TransportExportRun::writeRows(TDataSetRecordSource &source) {
  for (;;) {
    TTransportRowWriter rows(*file_, r_.parts);
    holdNotes_ = true;
    bool rowFailed = false;
    noRoom_ = false;
    QString reason;
    try {
      reason = queueRows(source, rows, rowFailed);
    } catch (...) {
      rows.Close();
      endRows(rows);
      throw;
    }
    const bool written = rows.Finish();
    endRows(rows);
    if (!written || rowFailed) return rowFailure();
    if (!noRoom_) {
      // Rows that came or went since they were counted: the count follows.
      if (r_.parts && queued_ != recordCount() && reason.isEmpty())
        r_.parts->SetBlockRows(queued_ - done_);
      return reason;
    }
    reason = nextFile();
    if (!reason.isEmpty()) return reason;
  }
}

// The current row found no room in the open file: the block goes on in
// the next one, its header written again for the rows left; where it may
// not be cut, or the row was the first in its file, the block fails.
QString TransportExportRun::nextFile() {
  TTransportParts &parts = *r_.parts;
  const int inFile = queued_ - done_;
  if (!parts.MayCut() || (inFile == 0 && parts.BlockStartsFile())) {
    parts.SetOverflow(sqlGetFromTable(sql_, 1, false), keyText());
    return QStringLiteral("Datei ") + r_.fileName + QStringLiteral(": kein Platz für den Satz");
  }
  QString error;
  if (!parts.CutBlock(inFile, error)) return error;
  file_ = parts.File();
  done_ = queued_;
  parts.BeginBlock(true);
  return writeHeader(recordCount() - done_ - 1);
}

// Reads the block's rows into the writer; a reason when a cancel stops it.
QString TransportExportRun::queueRows(TDataSetRecordSource &source, TTransportRowWriter &rows,
                                      bool &rowFailed) {
  const int recordCount = this->recordCount();
  int &recordNumber = queued_;
  // The global cancel flag is a named look-up: read after each step of a
  // bar or dialog (their owners may cancel there), else every 50 ms and at
  // the end.
  const bool steppedControls = r_.progressBar || dialog_;
  QElapsedTimer sinceCancelCheck;
  sinceCancelCheck.start();
  while (std::exchange(pending_, false) || moveToRecord(recordNumber)) {
    noteRow_ = recordNumber;
    if (!rows.Add(source, source.FieldCount() - 1)) {
      if (rows.NoRoom()) {
        // Added again in the next file, with its notes.
        std::erase_if(heldNotes_, [&](const auto &note) { return note.first == recordNumber; });
        pending_ = noRoom_ = true;
        return {};
      }
      rowFailed = true;
      return {};
    }
    if (!stepProgress(++recordNumber, recordCount)) return cancelReason;
    if (steppedControls || sinceCancelCheck.hasExpired(50)) {
      if (gloCancel()) return cancelReason;
      sinceCancelCheck.restart();
    }
  }
  return gloCancel() ? cancelReason : QString();
}

// Counts the rows written and adds the notes of rows up to the one that
// failed.
void TransportExportRun::endRows(const TTransportRowWriter &rows) {
  if (protocol_) protocol_->LinesProcessed += rows.Written();
  holdNotes_ = false;
  for (const auto &[row, line] : heldNotes_)
    if (row <= done_ + rows.Written()) addNote(line);
  heldNotes_.clear();
}

QString TransportExportRun::rowFailure() {
  const QString reported = takeLastExceptionMessage();
  if (!reported.isEmpty()) return reported;
  // A full disk or a refused write, as the system says it.
  if (file_->SystemError() != 0)
    return transportFileNotWritten(r_.fileName, file_->SystemErrorText());
  const QString ioText = file_->GetErrorText();
  return ioText.isEmpty() ? transportFileNotCreated(r_.fileName) : ioText;
}

// The value of the current record's field lost characters on its way into
// the file: one line naming table, key and column, kept for the caller and
// written into an own protocol.
// The current record's key as messages name it: the key field's value (or
// that of ID or SID), else its record number.
QString TransportExportRun::keyText() const {
  const TDataSet &data = *r_.datasource->DataSet();
  const TField *key = nullptr;
  for (const QString &name : {r_.keyField, QStringLiteral("ID"), QStringLiteral("SID")})
    if (!key && !name.isEmpty()) key = data.FindField(name);
  return key ? key->AsString() : QStringLiteral("Satz ") + QString::number(data.RecNo());
}

void TransportExportRun::noteReplacedChars(int fieldIndex) {
  const TDataSet &data = *r_.datasource->DataSet();
  const QString line = QStringLiteral("Tabelle ") + sqlGetFromTable(sql_, 1, false) +
                       QStringLiteral(", Schlüssel ") + keyText() + QStringLiteral(", Spalte ") +
                       data.Fields()[fieldIndex]->FieldName() +
                       QStringLiteral(": Zeichen außerhalb von Windows-1252 wurden durch \"?\" ersetzt");
  if (holdNotes_) heldNotes_.emplace_back(noteRow_, line);
  else addNote(line);
}

void TransportExportRun::addNote(const QString &line) {
  transportExportReplacedChars << line;
  if (protocol_) protocol_->AddMessage(line, 0);
}

bool TransportExportRun::stepProgress(int recordNumber, int recordCount) {
  if (dialog_ && !dialog_->StepAsk(1)) return false;
  if (r_.progressBar) {
    r_.progressBar->StepIt();
    r_.progressBar->SetHint(QString::number(recordNumber) + QLatin1Char('/') +
                            QString::number(recordCount) + QStringLiteral(" Sätze"));
  }
  return true;
}

// Ends what the export opened; a reason when its own file or protocol did
// not reach the disk whole.
QString TransportExportRun::finish() {
  if (controlsDisabled_) r_.datasource->enableControls();
  controlsDisabled_ = false;
  if (dialog_) dialog_->EndProgress();
  dialog_ = nullptr;
  QString reason;
  if (ownFile_ && !ownFile_->Close())
    reason = transportFileNotWritten(r_.fileName, ownFile_->SystemErrorText());
  ownFile_.reset();
  if (ownProtocol_ && !ownProtocol_->CloseProtocol(r_.reportAtEnd && r_.protocolOption) && reason.isEmpty())
    reason = protocolFileFault(ownProtocol_->sFileName, ownProtocol_->SystemErrorText());
  ownProtocol_.reset();
  return reason;
}

// Brings an own file home from the temporary folder and writes its
// sidecar; a reason when either fails.
QString TransportExportRun::deliver() {
  if (r_.openTarget || r_.parts) return {};
  errno = 0;
  if (!moveFromTempPath(r_.fileName, requestedName_))
    return transportFileNotCreated(requestedName_) + QStringLiteral(": ") + lastSystemErrorText();
  QString reason;
  if (!writeMd5File(r_.fileName, &reason))
    return protocolText(u"Prüfsummen-Datei %1 konnte nicht geschrieben werden: %2", md5FileName(r_.fileName), reason);
  return {};
}

bool TransportExportRun::Execute() {
  if (nmqContext()) nmqContext()->SetGloParamBool(QStringLiteral("GloCancel"), false);
  QString reason = checkSource();
  if (reason.isEmpty() && !r_.openTarget && !r_.parts) {
    r_.fileName = withTrpExtension(r_.fileName);
    restorer_.Note(r_.fileName, r_.append);
    if (!copyToTempPath(r_.fileName, requestedName_, r_.append)) return false;
    workingCopy_.emplace(r_.fileName, requestedName_);
  }
  if (reason.isEmpty()) reason = openOutput();
  if (reason.isEmpty()) {
    beginProgress();
    try {
      reason = writeBlock();
    } catch (...) {
      finish();
      const QString restored = restorer_.Restore();
      if (!restored.isEmpty()) showError(restored);
      throw;
    }
  }
  const QString closing = finish();
  if (reason.isEmpty()) reason = closing;
  if (reason.isEmpty()) reason = deliver();
  if (reason.isEmpty()) {
    setGloError(QString());
    return true;
  }
  const QString restored = restorer_.Restore();
  if (!restored.isEmpty()) reason += QStringLiteral("; ") + restored;
  setGloError(protocolText(u"Der Export konnte nicht durchgeführt werden.") + QStringLiteral("\r\n(") + reason +
              QLatin1Char(')'));
  return false;
}

}  // namespace

bool transportExport(const TransportExportRequest &request) {
  TransportExportRun run(request);
  return run.Execute();
}

// ---- The temporary folder ---------------------------------------------------------

void TOutputFileRestorer::Note(const QString &fileName, bool append) {
  name_ = fileName;
  const QFileInfo info(fileName);
  existed_ = append && info.exists();
  size_ = existed_ ? info.size() : 0;
  QFile sidecar(md5FileName(fileName));
  hadSidecar_ = existed_ && sidecar.open(QIODevice::ReadOnly);
  if (hadSidecar_) sidecar_ = sidecar.readAll();
}

QString TOutputFileRestorer::Restore() const {
  if (name_.isEmpty()) return {};
  if (!existed_) {
    deleteFileQuiet(name_);
    deleteFileQuiet(md5FileName(name_));
    return {};
  }
  QFile file(name_);
  if (!file.resize(size_)) return transportFileNotWritten(name_, systemErrorText(systemErrorOf(file)));
  if (!hadSidecar_) return {};
  QString reason;
  if (writeFileDurably(md5FileName(name_), sidecar_, reason)) return {};
  // A sum that does not speak for the file would stop its reader for good;
  // without one the next export's sidecar speaks for it again.
  deleteFileQuiet(md5FileName(name_));
  return protocolText(u"Prüfsummen-Datei %1 konnte nicht geschrieben werden: %2", md5FileName(name_), reason);
}

TTempPathCopy::~TTempPathCopy() {
  if (working_ == requested_ || isSameFile(working_, requested_)) return;
  deleteFileQuiet(working_);
  deleteFileQuiet(md5FileName(working_));
}

bool copyToTempPath(QString &fileName, QString &requestedName, bool copyExisting) {
  requestedName = fileName;
  if (!useTempPath()) return true;
  const QString folder = getTempPath();
  const QString tempName = folder + QFileInfo(fileName).fileName();
  bool ok = QDir().mkpath(folder);
  if (ok && (!copyExisting || !QFileInfo::exists(fileName))) {
    ok = deleteFileQuiet(tempName);  // an old copy must not become the new file's start
  } else if (ok && !isSameFile(tempName, fileName)) {
    ok = copyFile(fileName, tempName, true);
    const QString sidecar = md5FileName(fileName);
    if (ok && QFileInfo::exists(sidecar)) copyFile(sidecar, md5FileName(tempName), false);
  }
  if (!ok) {
    setGloError(QStringLiteral("Fehler beim Erzeugen der Temporär-Datei ") + tempName +
                QStringLiteral(":") + QStringLiteral("\r\n") + lastOSErrorText());
    return false;
  }
  fileName = tempName;
  return true;
}

bool moveFromTempPath(QString &fileName, const QString &requestedName) {
  if (!useTempPath() || fileName == requestedName) return true;
  // copyFile writes beside the target and renames over it in one step.
  if (!copyFile(fileName, requestedName, true)) return false;
  fileName = requestedName;
  return true;
}
