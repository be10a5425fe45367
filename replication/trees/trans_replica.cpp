// The replication object: built-in tree definitions, parsing a definition,
// and the export of record trees into transport-file blocks.
#include "replication/trees/trans_replica.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <optional>

#include "data/data_request.h"
#include "data/custom_connection.h"
#include "data/datasource.h"
#include "data/db_utils.h"
#include "data/sql_surgery.h"
#include "data/temp_datasource.h"
#include "foundation/context.h"
#include "foundation/context_values.h"
#include "foundation/file_names.h"
#include "foundation/ini_routines.h"
#include "foundation/message_output.h"
#include "foundation/prot_file.h"
#include "foundation/small_text_routines.h"
#include "foundation/text_values.h"
#include "foundation/txt_file.h"
#include "platform/dataset/client_dataset.h"
#include "platform/dataset/dataset.h"
#include "platform/dataset/field.h"
#include "platform/exceptions.h"
#include "platform/string_list.h"
#include "replication/file/md5_sidecar.h"
#include "replication/trees/online_replication.h"
#include "foundation/progress_dialog.h"
#include "replication/export/transport_export.h"
#include "replication/export/transport_parts.h"
#include "replication/trees/tree_detail_batch.h"

const char *const onlineNotAvailableText =
    "Die Verbindung zur Replikationsdatenbank ist nicht geöffnet.";

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kCancelText = QStringLiteral("Abbruch durch Benutzer");
const QString kParentMarker = QStringLiteral(":PARENT_VALUE");

const QHash<QString, QString> &builtInDefinitions() {
  static const QHash<QString, QString> definitions = {
      {"kvd_s01", "kvd_s01 sid;kvd_s0101 sid s01_sid=kvd_s01.sid;kvd_s0102 sid s01_sid=kvd_s01.sid"},
      {"kvd_s0104", "kvd_s0104 sid"},
      {"kvd_s04", "kvd_s04 id;kvd_s0440 id s04_id=kvd_s04.id"},
      {"kvd_s06", "kvd_s06 id"},
      {"kvd_s17", "kvd_s17 sid;kvd_s1710 sid s17_sid=kvd_s17.sid;kvd_s1711 sid s17_sid=kvd_s17.sid"},
      {"kvd_s1711",
       "kvd_s1711 sid#2;kvd_s17 sid sid=kvd_s1711.s17_sid#1;kvd_s1710 sid s17_sid=kvd_s17.sid#3;"
       "kvd_s1730 sid s1711_sid=kvd_s1711.sid#5;kvd_s1731 sid s1711_sid=kvd_s1711.sid#6;"
       "kvd_s10 sid sid=kvd_s1711.s10_01_sid#7;"
       "kvd_s5240 sid obj_sid=kvd_s1711.sid#4#tabellenname='KVD_S1711'"},
      {"kvd_s1730", "kvd_s1730 sid;kvd_s1731 sid s1730_sid=kvd_s1730.sid"},
      {"kvd_s30", "kvd_s30 sid;kvd_s301001 id s30_sid=kvd_s30.sid"},
      {"kvd_s50",
       "kvd_s50 sid;kvd_s5001 id s50_sid=kvd_s50.sid;kvd_s5002 id s50_sid=kvd_s50.sid;"
       "kvd_s5003 id s50_sid=kvd_s50.sid;kvd_s5004 id s50_sid=kvd_s50.sid"},
      {"kvd_s52", "kvd_s52 sid;kvd_s5201 sid s52_sid=kvd_s52.sid"},
      {"kvd_s5200",
       "kvd_s5200 sid#1;kvd_s5240 sid s5200_sid=kvd_s5200.sid#2#tabellenname='KVD_S1711';"
       "kvd_s1711 sid sid=kvd_s5240.obj_sid#4;kvd_s1710 sid s17_sid=kvd_s17.sid#5;"
       "kvd_s17 sid sid=kvd_s1711.s17_sid#3"},
      {"kvd_a0088", "kvd_a0088 sid"},
      {"kvd_a0089", "kvd_a0089 sid"},
      {"kvd_a0107",
       "kvd_a0107 sid;kvd_a010701 sid a0107_sid=kvd_a0107.sid;kvd_a010702 sid a0107_sid=kvd_a0107.sid"},
      {"transrepli_rikon",
       "kvd_s1711 sid#2;kvd_s1710 sid s17_sid=kvd_s17.sid#3;kvd_s17 sid sid=kvd_s1711.s17_sid#1;"
       "kvd_s5240 sid obj_sid=kvd_s1711.sid#4#tabellenname='KVD_S1711'"},
      {"transrepli_betriebe",
       "kvd_D0101 id;kvd_D010200 id d0101_id=kvd_d0101.id;kvd_D010104 id d0101_id=kvd_d0101.id;"
       "kvd_D010101 id d0101_id=kvd_d0101.id;kvd_D010102 id d0101_id=kvd_d0101.id;"
       "kvd_D010110 id d0101_id=kvd_d0101.id"},
  };
  return definitions;
}

void definitionError(const QString &table) {
  const QString text = QStringLiteral("Fehler in der TransReplica-Definition bei Tabelle ") + table;
  setGloParamStr(QStringLiteral("GloError"), text);
  showError(text);
}

QString fieldText(TnmqDatasource *ds, const QString &name, bool *isNull = nullptr) {
  TField *field = ds ? ds->FindField(name) : nullptr;
  if (isNull) *isNull = !field || field->IsNull();
  return field ? field->AsString() : QString();
}

// The values that the set's last request bound to the parameters of a
// clause cut from its statement, in the clause's order; a parameter the
// request did not bind gets an empty value.
QStringList boundValues(TnmqDatasource *ds, const QString &clause) {
  const auto *rows = dynamic_cast<const TClientDataSet *>(ds->DataSet());
  QStringList values;
  for (const QString &name : TParams::ParameterNames(clause)) {
    const TParam *param = rows ? rows->Params().FindParam(name) : nullptr;
    values << (param ? param->AsString() : QString());
  }
  return values;
}

}  // namespace

QString GetTransReplicaDefinition(const QString &name, const QString &keyColumn, bool force,
                                  bool fallback, const QString &defaultText) {
  QString result = defaultText;
  const QString key = name.trimmed().toLower();
  if (key.isEmpty() || !(force || defaultText.isEmpty())) return result;
  const auto found = builtInDefinitions().constFind(key);
  if (found != builtInDefinitions().constEnd()) return found.value();
  if (fallback) {
    QString preset = keyColumn, column;
    KeyColumnForTable(name.trimmed(), preset, column);
    result = name.trimmed() + QLatin1Char(' ') + column;
  }
  return result;
}

namespace {

QString settingsFileName() { return gloParamStr(QStringLiteral("GloUserPath")) + QStringLiteral("trans_rep.ini"); }

// The entries of a definition text: its ";" parts, trimmed, empty ones dropped.
QStringList definitionItems(const QString &definition) {
  QStringList items;
  for (const QString &item : definition.split(QLatin1Char(';')))
    if (!item.trimmed().isEmpty()) items << item.trimmed();
  return items;
}

// The entries of a table's tree as Parse reads them when it is given no
// text: the values of the settings file's section of the table, else the
// built-in definition (with fallback), which definition then receives.
QStringList storedTreeItems(const QString &settingsFile, const QString &tableName, QString &definition) {
  QStringList items;
  TStringList values;
  if (QFileInfo::exists(settingsFile)) readIniSectionValues(settingsFile, tableName, values, false);
  for (int i = 0; i < values.Count(); ++i) items << values[i].trimmed();
  if (!items.isEmpty()) return items;
  definition = GetTransReplicaDefinition(tableName, QString(), true, true, QString());
  return definitionItems(definition);
}

// The table of an entry text: its first word.
QString entryTable(const QString &item) {
  return item.section(QLatin1Char('#'), 0, 0).split(QLatin1Char(' '), Qt::SkipEmptyParts).value(0);
}

// The entries of a definition and the entry index of each export
// position. False when there is no entry or an order number is no number,
// outside 1..n or repeated (a repeated one would leave a place empty and
// write the root twice).
bool parseTreeItems(const QStringList &items, std::vector<TTransReplica::Entry> &entries,
                    std::vector<int> &exportOrder) {
  entries.clear();
  exportOrder.assign(items.size(), -1);
  for (int i = 0; i < items.size(); ++i) {
    const QStringList parts = items[i].split(QLatin1Char('#'));
    TTransReplica::Entry entry;
    entry.text = parts.value(0).trimmed();
    const QString order = parts.value(1).trimmed();
    entry.condition = parts.mid(2).join(QLatin1Char('#')).trimmed();
    bool numeric = true;
    entry.order = order.isEmpty() ? i + 1 : order.toInt(&numeric);
    if (!numeric || entry.order < 1 || entry.order > items.size() || exportOrder[entry.order - 1] >= 0) {
      entries.clear();
      exportOrder.clear();
      return false;
    }
    exportOrder[entry.order - 1] = i;
    const QStringList words = entry.text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    entry.table = words.value(0);
    entry.keyColumn = words.value(1);
    const QString reference = words.mid(2).join(QLatin1Char(' '));
    entry.linkColumn = reference.section(QLatin1Char('='), 0, 0).trimmed();
    const QString parent = reference.section(QLatin1Char('='), 1).trimmed();
    entry.parentTable = parent.section(QLatin1Char('.'), 0, 0).trimmed();
    entry.parentColumn = parent.section(QLatin1Char('.'), 1, 1).trimmed();
    entries.push_back(entry);
  }
  return !entries.empty();
}

// The entry whose rows are the parent rows of entry: the first one of its
// parent table; null for the root and for a parent the tree lacks.
const TTransReplica::Entry *parentEntry(const std::vector<TTransReplica::Entry> &entries,
                                        const TTransReplica::Entry &entry) {
  for (const TTransReplica::Entry &candidate : entries)
    if (candidate.table.compare(entry.parentTable, Qt::CaseInsensitive) == 0) return &candidate;
  return nullptr;
}

// The condition that selects a parent row (its columns behind prefix) when
// a row of one of its details, or of theirs, changed: per detail
// "prefix.parentcolumn in (select link from detail where changed)". Each
// detail gets an alias of its own, so that nested queries name only their
// own rows.
class TreeChangeCondition {
 public:
  TreeChangeCondition(TnmqCustomConnection *connection, const std::vector<TTransReplica::Entry> &entries,
                      const QStringList &dateColumns, const std::function<QString(const QString &)> &changed)
      : connection_(connection), entries_(entries), dateColumns_(dateColumns), changed_(changed) {}

  QString Below(const TTransReplica::Entry &parent, const QString &prefix) const {
    QStringList details;
    for (size_t i = 1; i < entries_.size(); ++i) {
      const TTransReplica::Entry &entry = entries_[i];
      if (parentEntry(entries_, entry) != &parent) continue;
      const QString alias = QStringLiteral("trd") + QString::number(i);
      QStringList changes;
      for (const QString &column : dateColumns_)
        if (hasColumn(entry.table, column))
          changes << QLatin1Char('(') + changed_(alias + QLatin1Char('.') + column) + QLatin1Char(')');
      if (const QString deeper = Below(entry, alias + QLatin1Char('.')); !deeper.isEmpty()) changes << deeper;
      if (changes.isEmpty()) continue;
      QString where = changes.join(QStringLiteral(" or "));
      if (!entry.condition.isEmpty())
        where = QLatin1Char('(') + entry.condition + QStringLiteral(") and (") + where + QLatin1Char(')');
      details << prefix + entry.parentColumn + QStringLiteral(" in (select ") + alias + QLatin1Char('.') +
                     entry.linkColumn + QStringLiteral(" from ") + entry.table + QLatin1Char(' ') + alias +
                     QStringLiteral(" where ") + where + QLatin1Char(')');
    }
    return details.join(QStringLiteral(" or "));
  }

 private:
  bool hasColumn(const QString &table, const QString &column) const {
    try {
      return TableHasFields(connection_, table, column) == 0;
    } catch (const Exception &) {
      return false;  // a table that cannot be read adds no condition of its own
    }
  }

  TnmqCustomConnection *connection_;
  const std::vector<TTransReplica::Entry> &entries_;
  const QStringList &dateColumns_;
  const std::function<QString(const QString &)> &changed_;
};

}  // namespace

QStringList TransReplicaTables(const QString &tableName) {
  QString definition;
  QStringList tables;
  for (const QString &item : storedTreeItems(settingsFileName(), tableName, definition))
    if (const QString table = entryTable(item); !table.isEmpty()) tables << table;
  return tables;
}

QString TransReplicaChangeCondition(TnmqCustomConnection *connection, const QString &tableName,
                                    const QString &rootPrefix, const QStringList &dateColumns,
                                    const std::function<QString(const QString &)> &changed) {
  QString definition;
  std::vector<TTransReplica::Entry> entries;
  std::vector<int> exportOrder;
  if (!parseTreeItems(storedTreeItems(settingsFileName(), tableName, definition), entries, exportOrder)) return {};
  return TreeChangeCondition(connection, entries, dateColumns, changed).Below(entries.front(), rootPrefix);
}

// ---- The object ---------------------------------------------------------------

TTransReplica::TTransReplica() : settingsFile_(settingsFileName()) {}

TTransReplica::~TTransReplica() { freeDatasources(); }

void TTransReplica::freeDatasources() {
  for (Entry &entry : entries_) entry.datasource = nullptr;
  datasources_.clear();
}

bool TTransReplica::Parse(TnmqCustomConnection *remoteServer, const QString &tableName,
                          const QString &definition) {
  remoteServer_ = remoteServer;
  QStringList items;
  if (!definition.trimmed().isEmpty()) {
    Definition = definition;
    items = definitionItems(definition);
  } else {
    items = storedTreeItems(settingsFile_, tableName, Definition);
  }
  return parseEntries(items, tableName);
}

bool TTransReplica::parseEntries(const QStringList &items, const QString &tableName) {
  freeDatasources();
  if (!parseTreeItems(items, entries_, exportOrder_)) {
    definitionError(tableName);
    return false;
  }
  for (Entry &entry : entries_)
    entry.datasource = datasources_.emplace_back(std::make_unique<TempDatasource>(remoteServer_))->get();
  rootTable_ = entries_.front().table;
  rootKey_ = entries_.front().keyColumn;
  return true;
}

bool TTransReplica::ReplicaIsMSSQL(TnmqCustomConnection *ownConnection) const {
  if (ServerSide) {
    if (OraLogin) return false;
    return !QFileInfo::exists(settingsFile_) ||
           readIniBool(settingsFile_, QStringLiteral("login"), QStringLiteral("msSQLServer"), true);
  }
  return ownConnection && ownConnection->IsMSSQL();
}

namespace {
bool onlineFails() {
  const QString text = QString::fromUtf8(onlineNotAvailableText);
  setGloParamStr(QStringLiteral("GloError"), text);
  showError(text);
  return false;
}
}  // namespace

bool TTransReplica::directConnectOpen(TnmqCustomConnection *ownConnection) {
  if (!online_) online_ = std::make_unique<TOnlineReplication>(*this);
  return online_->Open(ownConnection);
}

void TTransReplica::directConnectClose() {
  if (online_) online_->Close();
}

bool TTransReplica::onlineLineReplication(TnmqCustomConnection *ownConnection, const QString &oracleSql,
                                          double runTime, bool lastLine, TnmqProgressBar *recordBar,
                                          const QString &msSqlSql) {
  return online_ && online_->LineReplication(ownConnection, oracleSql, runTime, lastLine, recordBar, msSqlSql);
}

// ---- Export of the trees ------------------------------------------------------

// One run of transportExportReplica: the blocks of every root row.
class TTransReplica::TreeWriter {
 public:
  TreeWriter(TTransReplica &replica, const QString &title, int importMode, bool lastBlock)
      : r_(replica), title_(title), mode_(importMode), lastBlock_(lastBlock) {}

  bool WriteTrees(TnmqDatasource *root, TfrmProgressDlg *dialog) {
    const bool single = r_.entries_.size() == 1;
    if (single) {
      // A block of mode 4 goes with its delete block into one file.
      const TUnit unit(mode_ == 4 ? r_.Parts : nullptr);
      if (mode_ == 4 && !block(root, 5, r_.rootKey_, QString(), rootValue_, false)) return false;
      return block(root, mode_, r_.rootKey_, QString(), rootValue_, false);
    }
    if (mode_ == 4 && !block(root, 5, r_.rootKey_, QString(), rootValue_, false)) return false;
    planBatches();
    root_ = root;
    rootOneTable_ = sqlGetFromTable(root->GetInternLastSQL(), 2, true).isEmpty();
    const int rootCount = root->RecordCount();
    int rowNumber = 0;
    // The first root row reads alone: its requests show each detail's statement.
    int batchRows = 1;
    for (root->first(); !root->eof(); batchRows = std::max(1, r_.DetailBatchRows)) {
      readBatches(root, batchRows);
      for (int i = 0; i < batchRows && !root->eof(); ++i, root->next()) {
        lastRow_ = ++rowNumber == rootCount;
        if (!writeUnit(root)) return false;
        if (dialog && !dialog->Step() && askYesNo(QStringLiteral("Wollen Sie den Export abbrechen?"))) {
          cancelled_ = true;
          return false;
        }
      }
    }
    return true;
  }

  void SetRootValue(const QString &value) { rootValue_ = value; }
  bool Cancelled() const { return cancelled_; }

 private:
  // What must go into one file, as long as it lives (nothing without parts).
  class TUnit {
   public:
    explicit TUnit(TTransportParts *parts) : parts_(parts) {
      if (parts_) parts_->BeginUnit();
    }
    ~TUnit() {
      if (parts_) parts_->EndUnit();
    }
    TUnit(const TUnit &) = delete;
    TUnit &operator=(const TUnit &) = delete;

   private:
    TTransportParts *parts_;
  };

  // A root row's tree, whole in one file: one that finds no room where
  // others went before it is taken out and written again into the next
  // file, its rows no longer counted twice. One that fits in no file fails
  // with the parts' overflow set.
  bool writeUnit(TnmqDatasource *root) {
    TTransportParts *parts = r_.Parts;
    if (!parts) return writeRow(root);
    const TUnit unit(parts);
    const int counted = r_.Protocol ? r_.Protocol->LinesProcessed : 0;
    const qsizetype notes = transportExportReplacedChars.size();
    bool ok = writeRow(root);
    if (!ok && parts->Overflowed() && !parts->UnitStartsFile()) {
      if (r_.Protocol) r_.Protocol->LinesProcessed = counted;
      transportExportReplacedChars.resize(notes);
      QString error;
      if (!parts->MoveUnit(error)) {
        setGloParamStr(QStringLiteral("GloError"), error);
        return false;
      }
      ok = writeRow(root);
    }
    // The tree fits in no file: it is named by its root.
    if (!ok && parts->Overflowed()) parts->SetOverflow(r_.rootTable_, fieldText(root, r_.rootKey_));
    return ok;
  }

  bool writeRow(TnmqDatasource *root) {
    const QString key = fieldText(root, r_.rootKey_);
    if (r_.rootTable_.compare(QStringLiteral("kvd_s5200"), Qt::CaseInsensitive) == 0)
      return writeTemplateRow(root, key);
    for (size_t position = 0; position < r_.exportOrder_.size(); ++position) {
      const int index = r_.exportOrder_[position];
      last_ = lastRow_ && position + 1 == r_.exportOrder_.size();
      const bool ok = index == 0 ? block(root, mode_, r_.rootKey_, QString(), key, true)
                                 : detailBlock(r_.entries_[index]);
      if (!ok) return false;
    }
    if (r_.rootTable_.compare(QStringLiteral("kvd_s1711"), Qt::CaseInsensitive) == 0)
      return writeS1711Extras(root);
    return true;
  }

  const Entry *parentOf(const Entry &entry) const { return parentEntry(r_.entries_, entry); }

  // ---- Details of many root rows read at once -----------------------------------
  // A detail whose parent is the root and below which no entry hangs reads
  // the rows of a batch of root rows in one query, once a request of its
  // own showed the statement its blocks carry with the value bound.
  struct DetailBatch {
    bool possible = false;
    QString blockSql;
    TFieldType linkType = ftUnknown;
    std::unique_ptr<TTreeDetailBatch> reader;  // kept: its statement is prepared once
    TTreeDetailBatch *rows = nullptr;          // read for the current batch, else null
  };

  void planBatches() {
    batches_.clear();
    batches_.resize(r_.entries_.size());
    const bool templates = r_.rootTable_.compare(QStringLiteral("kvd_s5200"), Qt::CaseInsensitive) == 0;
    if (r_.OnlineMode || templates) return;
    for (size_t i = 1; i < r_.entries_.size(); ++i) {
      const Entry &entry = r_.entries_[i];
      bool hasDetails = false;
      for (const Entry &other : r_.entries_) hasDetails = hasDetails || parentOf(other) == &entry;
      batches_[i].possible = parentOf(entry) == &r_.entries_.front() && !hasDetails;
    }
  }

  // After a detail's own request: the statement its batched blocks carry,
  // when the value went bound (not into the text).
  void noteStatement(const Entry &entry, DetailBatch &batch) {
    if (!batch.possible || !batch.blockSql.isEmpty()) return;
    const QString sql = entry.datasource->GetInternLastSQL();
    const TField *link = entry.datasource->FindField(entry.linkColumn);
    batch.possible = link && sql.contains(kParentMarker);
    if (!batch.possible) return;
    batch.blockSql = sql;
    batch.linkType = link->DataType();
  }

  // The parent values of count root rows from the current one on, for
  // every detail that can read them at once; the root stays where it is.
  void readBatches(TnmqDatasource *root, int count) {
    std::vector<size_t> ready;
    for (size_t i = 0; i < batches_.size(); ++i) {
      batches_[i].rows = nullptr;
      if (batches_[i].possible && !batches_[i].blockSql.isEmpty()) ready.push_back(i);
    }
    TDataSet *data = root->DataSet();
    const int start = data->RecNo();
    // A one-way set forgets the rows it passes: it cannot be read ahead.
    if (ready.empty() || count < 2 || start < 1 || data->IsUniDirectional()) return;
    std::vector<QStringList> values(ready.size());
    std::vector<QSet<QString>> seen(ready.size());
    std::vector<bool> usable(ready.size(), true);
    for (int n = 0; n < count && !data->Eof(); ++n, data->Next())
      for (size_t k = 0; k < ready.size(); ++k) {
        const Entry &entry = r_.entries_[ready[k]];
        const TField *field = data->FindField(entry.parentColumn);
        if (!field || field->IsNull()) continue;
        const QString value = field->AsString();
        usable[k] = usable[k] && field->DataType() == batches_[ready[k]].linkType &&
                    travelsAsItsText(field->DataType(), value);
        if (!seen[k].contains(value)) {
          seen[k].insert(value);
          values[k] << value;
        }
      }
    if (data->Eof()) data->First();  // SetRecNo keeps the end flag on the last row
    data->SetRecNo(start);
    for (size_t k = 0; k < ready.size(); ++k) {
      if (!usable[k] || values[k].isEmpty()) continue;
      const Entry &entry = r_.entries_[ready[k]];
      DetailBatch &batch = batches_[ready[k]];
      if (!batch.reader) batch.reader = std::make_unique<TTreeDetailBatch>(r_.remoteServer_);
      if (batch.reader->Read(entry.table, entry.linkColumn, entry.condition, values[k]))
        batch.rows = batch.reader.get();
    }
  }

  // Whether a value compares in SQL as its text does: grouped by text, a
  // row must land with exactly the parents that would have found it.
  static bool travelsAsItsText(TFieldType type, const QString &value) {
    if (IsIntegerFieldType(type) || type == ftString || type == ftWideString) return true;
    return IsFloatFieldType(type) && isInteger(value, false);
  }

  bool detailBlock(const Entry &entry) {
    const Entry *parent = parentOf(entry);
    if (!parent || !parent->datasource || parent->datasource->RecordCount() <= 0) return true;
    bool isNull = false;
    const QString value = fieldText(parent->datasource, entry.parentColumn, &isNull);
    // No parent value: no detail rows (a "where col = " would fail the run).
    if (isNull) return true;
    DetailBatch &batch = batches_[size_t(&entry - r_.entries_.data())];
    if (const TTreeDetailBatch *rows = batch.rows)
      return block(rows->Rows(), 4, entry.keyColumn, entry.linkColumn, value, false, &rows->Records(value),
                   batch.blockSql);
    // The parent's value may have come from a peer: bound, never text of
    // the statement, where the macro language would read it.
    QString sql = QStringLiteral("select * from ") + entry.table + QStringLiteral(" where ") +
                  entry.linkColumn + QStringLiteral(" = ") + kParentMarker;
    if (!entry.condition.isEmpty()) sql = sqlAddWhere(sql, entry.condition, false);
    if (!request(entry.datasource, sql, QString(), {value})) return false;
    noteStatement(entry, batch);
    return block(entry.datasource, 4, entry.keyColumn, entry.linkColumn, value, false);
  }

  bool request(TnmqDatasource *ds, const QString &sql, const QString &comment, const QStringList &values) {
    if (data_request(r_.remoteServer_, ds, sql, comment, values) == 0) return true;
    setGloParamStr(QStringLiteral("GloError"), gloParamStr(QStringLiteral("GloReconcileText")));
    return false;
  }

  // One block into the open text file; online, the same rows copied into
  // the replication database (a delete block marks the root rows deleted
  // there).
  bool block(TnmqDatasource *ds, int mode, const QString &keyField, const QString &linkField,
             const QString &linkValue, bool singleRecord, const QList<int> *records = nullptr,
             const QString &blockSql = QString()) {
    if (r_.OnlineMode) return onlineBlock(ds, mode, keyField, singleRecord);
    return transportExport({.datasource = ds,
                            .fileName = r_.Parts                  ? r_.Parts->ShownName()
                                        : r_.TextFileName.isEmpty() ? r_.TextFile->sFileName
                                                                    : r_.TextFileName,
                            .append = true,
                            .withProtocol = true,
                            .mode = mode,
                            .keyField = keyField,
                            .linkField = linkField,
                            .linkValue = linkValue,
                            .protocolTitle = title_,
                            .reportAtEnd = lastBlock_ && last_,
                            .singleRecord = singleRecord,
                            .openTarget = r_.TextFile,
                            .targetProtocol = r_.Protocol,
                            .records = records,
                            .blockSql = blockSql,
                            .oneTableChecked = ds == root_ && rootOneTable_,
                            .parts = r_.Parts});
  }

  bool onlineBlock(TnmqDatasource *ds, int mode, const QString &keyField, bool singleRecord) {
    TOnlineReplication *online = r_.Online();
    if (!online || !online->IsOpen()) return onlineFails();
    const QString sql = ds->GetInternLastSQL();
    const QString table = sqlGetFromTable(sql, 1, false);
    if (mode == 5) {
      const QString alias = sqlGetTableAlias(sql, table, false);
      const QString where = sqlGetClause(sql, QStringLiteral("where"));
      return online->SoftDeleteRoot((table + QLatin1Char(' ') + alias).trimmed(), table, where,
                                    boundValues(ds, where));
    }
    if (online->CopyRows(ds, table, keyField, singleRecord)) return true;
    setGloParamStr(QStringLiteral("GloError"), gloParamStr(QStringLiteral("GloReconcileText")));
    return false;
  }

  // The first row of a query as a single-record block; none found is fine.
  bool extraRow(const QString &sql, const QString &keyField, const QString &linkValue,
                const QString &comment, const QStringList &values) {
    TempDatasource ds(r_.remoteServer_);
    bool ok = request(ds.get(), sql, comment, values);
    if (ok && ds->RecordCount() > 0) {
      ds->first();
      ok = block(ds.get(), mode_, keyField, QString(), linkValue, true);
    }
    return ok;
  }

  // Filter dialogs and descriptions travel with a definition; every one of
  // these writes has to succeed.
  bool writeS1711Extras(TnmqDatasource *root) {
    QString codes;
    getTextValue(fieldText(root, QStringLiteral("params")), QStringLiteral("FILTER_DIALOGS"),
                 QString(), kCrLf, codes);
    for (const QString &item : codes.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
      const QString code = item.trimmed().toUpper();
      if (code.isEmpty()) continue;
      if (!extraRow(QStringLiteral("select * from kvd_s5010 where upper(code) = :CODE"), QStringLiteral("CODE"), code,
                    QString(), {code}))
        return false;
    }
    const QString sid = fieldText(root, QStringLiteral("sid"));
    const QString descriptions =
        QStringLiteral("SELECT * FROM KVD_S04\r\nWHERE EXISTS ( SELECT NULL from kvd_s0440, kvd_s1711\r\n"
                       "  where kvd_s1711.id = kvd_s0440.obj_id\r\n  and kvd_s1711.sid = :sid\r\n"
                       "  and kvd_s0440.s04_id = kvd_s04.id )");
    const QString assignments =
        QStringLiteral("SELECT * FROM KVD_S0440\r\nWHERE EXISTS (SELECT NULL FROM kvd_s1711\r\n"
                       "  WHERE id = kvd_s0440.obj_id\r\n  AND sid = :sid     )");
    const QString comment = QStringLiteral("S1711 Beschreibung");
    return extraRow(descriptions, QStringLiteral("SID"), QString(), comment, {sid}) &&
           extraRow(assignments, QStringLiteral("SID"), QString(), comment, {sid});
  }

  // Layout templates: the root row, then per template assignment the
  // template's line set and lines and the assignment itself.
  bool writeTemplateRow(TnmqDatasource *root, const QString &key) {
    if (!block(root, mode_, r_.rootKey_, QString(), key, true)) return false;
    Entry &assignments = r_.entries_[r_.exportOrder_.size() > 1 ? r_.exportOrder_[1] : 0];
    QString sql = QStringLiteral("select * from kvd_s5240 where s5200_sid = :sid");
    sql = sqlAddWhere(sql, QStringLiteral("tabellenname='KVD_S1711'"), false);
    sql = sqlAddWhere(sql, QStringLiteral("obj_sid in (select sid from kvd_s1711 where typ = 1 and "
                                          "mandant = -1 and s50_sid = -1 and deleted = 0)"),
                      false);
    TnmqDatasource *list = assignments.datasource;
    if (!request(list, sql, QStringLiteral("Vorlagenzuordnungen zum Objekt"), {key})) return false;
    for (list->first(); !list->eof(); list->next()) {
      if (!writeTemplate(list)) return false;
    }
    return true;
  }

  bool writeTemplate(TnmqDatasource *assignment) {
    const int templateIndex = r_.exportOrder_.size() > 3 ? r_.exportOrder_[3] : -1;
    if (templateIndex < 0) return false;
    TnmqDatasource *templ = r_.entries_[templateIndex].datasource;
    if (!request(templ, QStringLiteral("select * from kvd_s1711 where sid = :sid"),
                 QStringLiteral("Vorlage zum Objekt"), {fieldText(assignment, QStringLiteral("obj_sid"))}))
      return false;
    if (templ->RecordCount() <= 0) return true;
    for (size_t position = 2; position < 5 && position < r_.exportOrder_.size(); ++position)
      if (!detailBlock(r_.entries_[r_.exportOrder_[position]])) return false;
    return block(assignment, mode_, r_.entries_[r_.exportOrder_[1]].keyColumn, QString(),
                 fieldText(assignment, r_.entries_[r_.exportOrder_[1]].keyColumn), true);
  }

  TTransReplica &r_;
  QString title_;
  int mode_;
  bool lastBlock_;
  bool lastRow_ = false;
  bool last_ = false;
  bool cancelled_ = false;
  QString rootValue_;
  std::vector<DetailBatch> batches_;  // per entry
  TnmqDatasource *root_ = nullptr;
  bool rootOneTable_ = false;  // the root set's statement reads one table
};

namespace {

// Puts a file of its own back as it was when an export fails.

}  // namespace

bool TTransReplica::transportExportReplica(TnmqDatasource *datasource, const QString &fileName,
                                           const QString &keyValue, const QString &title,
                                           bool useGivenSet, bool append, bool lastBlock,
                                           bool progressDialog, int importMode,
                                           TnmqProgressBar *) {
  if (entries_.empty()) {
    showError(QStringLiteral("TTransReplica.transportExportReplica: Das Objekt wurde nicht mit einer "
                             "gültigen TransReplica-Definition initialisiert"));
    return false;
  }
  // Online, the rows go into the replication database: the direct
  // connection must be open.
  if (OnlineMode && (!online_ || !online_->IsOpen())) return onlineFails();
  TnmqDatasource *root = entries_.front().datasource;
  if (useGivenSet) {
    root->setDataset(datasource);
  } else {
    progressDialog = false;
    const QString sql = QStringLiteral("select * from ") + rootTable_ + QStringLiteral(" where ") + rootKey_ +
                        QStringLiteral(" = :KEY_VALUE");
    if (data_request(remoteServer_, root, sql, QString(), QStringList{keyValue}) != 0) {
      setGloParamStr(QStringLiteral("GloError"), gloParamStr(QStringLiteral("GloReconcileText")));
      return false;
    }
  }
  const bool standalone = TextFile == nullptr && Parts == nullptr && !OnlineMode;
  QString target = fileName, requested;
  std::unique_ptr<TTxtFile> ownFile;
  std::optional<TTempPathCopy> workingCopy;
  TOutputFileRestorer restore;
  bool ok = true;
  if (standalone) {
    if (!append && QFileInfo::exists(target) && !QFile::remove(target)) {
      showError(QStringLiteral("Die Datei ") + target + QStringLiteral(" konnte nicht gelöscht werden."));
      ok = false;
    } else {
      restore.Note(target, append);
      ok = copyToTempPath(target, requested, append);
      if (!ok)
        showError(QStringLiteral("TTransReplica.transportExportReplica: Die Datei konnte nicht im "
                                 "Temporär-Verzeichnis erzeugt werden."));
    }
    if (ok) {
      workingCopy.emplace(target, requested);
      ok = OpenTxtFile(ownFile, target, !append, false, append, false, true, false);
      TextFile = ownFile.get();
    }
  }
  TfrmProgressDlg *dialog = nullptr;
  TreeWriter writer(*this, title, importMode, lastBlock);
  writer.SetRootValue(keyValue);
  if (ok) {
    if (progressDialog)
      dialog = BeginProgress(nullptr, title, root->GetInternLastSQL(), root->RecordCount(), true);
    ok = writer.WriteTrees(root, dialog);
  }
  if (writer.Cancelled()) {
    setGloCancel(true);
    setGloParamStr(QStringLiteral("GloError"), kCancelText);
  }
  if (standalone) {
    if (ownFile && !ownFile->Close()) ok = false;
    TextFile = nullptr;
    if (ok) ok = moveFromTempPath(target, requested) && writeMd5File(target);
    const QString restored = ok ? QString() : restore.Restore();
    if (!restored.isEmpty()) showError(restored);
  }
  if (dialog) dialog->EndProgress();
  if (useGivenSet) root->restoreDataset();
  return ok;
}
