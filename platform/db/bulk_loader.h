// Bulk loaders: what fills a table from a control file and its data file
// (bulk_load_files.h). The embedded engine has a built-in loader that
// inserts through the driver's batch insert; a real Oracle server gets its
// loader program, started with an argument list.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "platform/db/db_value.h"

struct BulkLoadColumn;

class DbConnection;

// Why a load failed. row is 1-based, 0 when no row is to blame; column is
// empty when no column is.
struct BulkLoadError {
  int row = 0;
  QString column;
  QString message;
};

class BulkLoader {
 public:
  virtual ~BulkLoader() = default;
  // Loads the rows of the control file's data file into its table. True on
  // success; false with error set, the table as it was before the load
  // (all or nothing).
  virtual bool load(const QString &controlFile, BulkLoadError &error) = 0;
};

// Reads the two files and inserts the rows in batches of a thousand in one
// transaction of the connection (its own, unless one is open; then the
// caller's transaction decides; its own on a temporary table of the
// session takes no lock of the database, DbConnection::
// beginTransactionWriting). The connection must outlive the loader.
class EmbeddedBulkLoader : public BulkLoader {
 public:
  explicit EmbeddedBulkLoader(DbConnection &connection) : connection_(connection) {}
  bool load(const QString &controlFile, BulkLoadError &error) override;

  // Fills one value per column, in the columns' order, for the next row;
  // False after the last row (the values then count for nothing).
  using NextRow = std::function<bool(std::vector<DbValue> &values)>;
  // The same load with the rows handed in instead of read from a data file:
  // each value is taken as its field in the file would read
  // (bulkDirectValue), so the table ends as load() leaves it. An exception
  // of next passes to the caller after the loader's own transaction is
  // undone.
  bool loadRows(const QString &table, const std::vector<BulkLoadColumn> &columns, const NextRow &next,
                BulkLoadError &error);

 private:
  DbConnection &connection_;
};

// Starts the loader program with the control, log and bad file on its
// argument list. The login travels in a parameter file of mode 0600 next
// to the control file, never on the argument list, and is removed when the
// program has ended. A status other than 0 fails; the log file's lines
// naming a record and an error become the message.
class ProgramBulkLoader : public BulkLoader {
 public:
  ProgramBulkLoader(const QString &program, const QString &user, const QString &password, const QString &alias)
      : program_(program), user_(user), password_(password), alias_(alias) {}
  bool load(const QString &controlFile, BulkLoadError &error) override;

  // The arguments for a control file whose login is in parameterFile.
  static QStringList arguments(const QString &controlFile, const QString &parameterFile);

 private:
  bool writeParameterFile(const QString &name, BulkLoadError &error) const;

  QString program_, user_, password_, alias_;
};
