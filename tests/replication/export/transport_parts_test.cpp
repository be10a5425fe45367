// A definition line whose rows would make a transport file beyond the
// largest one its receiver takes: the rows go into numbered files, each
// within the bound, whose rows are byte for byte those of the one file and
// whose counts are those of the rows they hold; a record tree goes whole
// into one file; what fits in no file (a row, a tree, a block of mode 2)
// fails the line with a message naming it, and leaves no file.
#include <QDir>
#include <QFile>

#include "platform/parallel_deflate.h"
#include "replication/file/md5_sidecar.h"
#include "replication/runs/repli_def.h"
#include "tests/replication/repli_fixture.h"

namespace {

class TransportParts : public RepliTest {
 protected:
  void SetUp() override {
    RepliTest::SetUp();
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("out")));
    run(QStringLiteral(
        "insert into kvd_s1711 (sid, id, bez, s17_sid, typ, tv_lvl, tv_pos) values (3, 'G3', 'Kunden', 30, 3, 1, 1);\r\n"
        "create table kvd_t20 (id varchar2(20) primary key, name varchar2(4000), deleted number(3) default 0);\r\n"
        "create table kvd_t21 (id varchar2(20) primary key, t20_id varchar2(20), text varchar2(4000), "
        "deleted number(3) default 0)"));
  }

  void line(const QString &sql, const QString &params = QString()) {
    run(QStringLiteral("insert into kvd_s1710 (sid, id, s17_sid, lfdnr, inhalt, params, bez, inaktiv, deleted) "
                       "values (1, 'Z1', 30, 1, '%1', '%2', 'Zeile', 0, 0)")
            .arg(sql, params));
  }

  // Each row of kvd_t20 the root of a tree with its rows of kvd_t21.
  void trees() {
    QFile ini(path(QStringLiteral("trans_rep.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[kvd_t20]\r\n1=kvd_t20 id\r\n2=kvd_t21 id t20_id=kvd_t20.id\r\n");
  }

  // count customers R01..., each name of length letters; with details,
  // each customer has that many of them, their texts as long.
  void customers(int count, int length, int details = 0) {
    for (int r = 1; r <= count; ++r) {
      const QString id = QStringLiteral("R%1").arg(r, 2, 10, QLatin1Char('0'));
      run(QStringLiteral("insert into kvd_t20 (id, name) values ('%1', lpad('n', %2, 'n'))").arg(id).arg(length));
      for (int d = 1; d <= details; ++d)
        run(QStringLiteral("insert into kvd_t21 (id, t20_id, text) values ('%1-%2', '%1', lpad('t', %3, 't'))")
                .arg(id)
                .arg(d)
                .arg(length));
    }
  }

  bool exportWithin(qint64 bound) {
    written.clear();
    repliProtocolText.clear();
    return transportExportRepliDef({.remoteServer = connection.get(),
                                    .sid = QStringLiteral("3"),
                                    .outputFolder = path(QStringLiteral("out")),
                                    .filePart = QStringLiteral("081124_103000_K01"),
                                    .defNumber = QStringLiteral("003"),
                                    .writtenFiles = &written,
                                    .receiver = QStringLiteral("K01"),
                                    .maxFileBytes = bound},
                                   lastDate);
  }

  QString out(const QString &name) const { return path(QStringLiteral("out/")) + name; }
  QStringList filesInOut() const { return QDir(path(QStringLiteral("out"))).entryList(QDir::Files, QDir::Name); }

  // A file's blocks without their prefixes and headers: the rows alone.
  static QByteArray rowsOf(const QString &file) {
    QByteArray rows;
    blocks(file, &rows);
    return rows;
  }

  TDateTime lastDate = 0.0;
  QStringList written;
};

TEST_F(TransportParts, RowsBeyondTheBoundGoIntoNumberedFilesOfTheSameRows) {
  line(QStringLiteral("select * from kvd_t20 t"));
  customers(40, 100);
  ASSERT_TRUE(exportWithin(1 << 30)) << repliProtocolText.toStdString();
  ASSERT_EQ(written, QStringList{QStringLiteral("REPLI_081124_103000_K01_003_001.trp")});
  const QByteArray whole = rowsOf(out(written.first()));
  ASSERT_EQ(blocks(out(written.first())), QStringList{QStringLiteral("kvd_t20 8 id = 40")});
  QDir(path(QStringLiteral("out"))).removeRecursively();
  QDir(dir.path()).mkdir(QStringLiteral("out"));

  ASSERT_TRUE(exportWithin(2000)) << repliProtocolText.toStdString();
  ASSERT_GE(written.size(), 3);
  QStringList sidecars;
  QByteArray rows;
  int count = 0;
  for (int i = 0; i < written.size(); ++i) {
    SCOPED_TRACE(written[i].toStdString());
    EXPECT_EQ(written[i], QStringLiteral("REPLI_081124_103000_K01_003_001_%1.trp").arg(i + 1, 5, 10, QLatin1Char('0')));
    EXPECT_LE(QFileInfo(out(written[i])).size(), 2000);
    EXPECT_EQ(contents(md5FileName(out(written[i]))), md5Of(out(written[i])));
    // Packed from the stream made as it was written, also the file whose
    // count was set when it was cut.
    EXPECT_EQ(keptStreamMd5(out(written[i])).toLatin1(), md5Of(out(written[i])));
    const QStringList described = blocks(out(written[i]));
    ASSERT_EQ(described.size(), 1);
    EXPECT_TRUE(described.first().startsWith(QStringLiteral("kvd_t20 8 id = "))) << described.first().toStdString();
    count += described.first().section(u' ', -1).toInt();
    rows += rowsOf(out(written[i]));
    sidecars << md5FileName(written[i]);
  }
  EXPECT_EQ(count, 40);
  EXPECT_EQ(rows, whole);
  QStringList expected = written + sidecars;
  expected.sort();
  EXPECT_EQ(filesInOut(), expected);
}

// Rows that end exactly at the bound fill their file to it; a byte less
// moves the last of them on, a byte more changes nothing: every row once,
// in order, and no file without rows.
TEST_F(TransportParts, RowsEndingAtTheBoundFillTheirFile) {
  line(QStringLiteral("select * from kvd_t20 t"));
  customers(40, 100);
  ASSERT_TRUE(exportWithin(1 << 30)) << repliProtocolText.toStdString();
  const QByteArray whole = rowsOf(out(written.first()));
  const qint64 row = whole.size() / 40;
  const qint64 header = QFileInfo(out(written.first())).size() - whole.size();
  ASSERT_EQ(row * 40, whole.size());
  const struct {
    qint64 bound;
    int files;
  } cases[] = {{header + 10 * row, 4}, {header + 10 * row - 1, 5}, {header + 10 * row + 1, 4}, {header + row, 40}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.bound);
    QDir(path(QStringLiteral("out"))).removeRecursively();
    QDir(dir.path()).mkdir(QStringLiteral("out"));
    ASSERT_TRUE(exportWithin(c.bound)) << repliProtocolText.toStdString();
    EXPECT_EQ(written.size(), c.files);
    QByteArray rows;
    for (const QString &file : written) {
      EXPECT_LE(QFileInfo(out(file)).size(), c.bound);
      EXPECT_GT(rowsOf(out(file)).size(), 0) << file.toStdString();
      rows += rowsOf(out(file));
    }
    EXPECT_EQ(rows, whole);
  }
}

TEST_F(TransportParts, ATreeGoesWholeIntoOneFile) {
  ASSERT_NO_FATAL_FAILURE(trees());
  line(QStringLiteral("select * from kvd_t20 t"));
  customers(10, 60, 3);
  ASSERT_TRUE(exportWithin(2500)) << repliProtocolText.toStdString();
  ASSERT_GE(written.size(), 3);
  QStringList roots;
  for (const QString &name : written) {
    SCOPED_TRACE(name.toStdString());
    EXPECT_LE(QFileInfo(out(name)).size(), 2500);
    const QStringList described = blocks(out(name));
    ASSERT_EQ(described.size() % 2, 0) << described.join(u'\n').toStdString();
    for (int i = 0; i < described.size(); i += 2) {
      const QString root = described[i].section(u' ', 3, 3).mid(1);  // "=R01"
      roots << root;
      EXPECT_EQ(described[i], QStringLiteral("kvd_t20 8 id =%1 1").arg(root));
      EXPECT_EQ(described[i + 1], QStringLiteral("kvd_t21 4 id t20_id=%1 3").arg(root));
    }
  }
  EXPECT_EQ(roots.size(), 10);
  EXPECT_EQ(roots.first(), QStringLiteral("R01"));
  EXPECT_EQ(roots.last(), QStringLiteral("R10"));
}

// A tree whose detail block holds no rows ends with that block's header:
// however close to the bound its root row ends, the header must fit too.
TEST_F(TransportParts, ATreeEndingInAnEmptyBlockStaysWithinTheBound) {
  ASSERT_NO_FATAL_FAILURE(trees());
  line(QStringLiteral("select * from kvd_t20 t"));
  customers(12, 60);
  for (qint64 bound = 1500; bound < 1900; bound += 23) {
    SCOPED_TRACE(bound);
    QDir(path(QStringLiteral("out"))).removeRecursively();
    QDir(dir.path()).mkdir(QStringLiteral("out"));
    ASSERT_TRUE(exportWithin(bound)) << repliProtocolText.toStdString();
    ASSERT_GE(written.size(), 2);
    for (const QString &name : written) EXPECT_LE(QFileInfo(out(name)).size(), bound) << name.toStdString();
  }
}

struct Unfit {
  const char *name;
  const char *params;
  int customers, length, details;
  const char *key;
};

class UnfitLine : public TransportParts, public ::testing::WithParamInterface<Unfit> {};

TEST_P(UnfitLine, FailsTheLineAndLeavesNoFile) {
  const Unfit &k = GetParam();
  if (k.details > 0) {
    ASSERT_NO_FATAL_FAILURE(trees());
  }
  line(QStringLiteral("select * from kvd_t20 t"), QLatin1String(k.params));
  customers(k.customers, k.length, k.details);
  EXPECT_FALSE(exportWithin(2000));
  EXPECT_EQ(written, QStringList());
  EXPECT_EQ(filesInOut(), QStringList());
  for (const QString &part : {QStringLiteral("Tabelle kvd_t20 mit dem Schlüssel ") + QLatin1String(k.key),
                              QStringLiteral("mehr als 2000 Bytes"), QStringLiteral("Teilnehmer K01"),
                              QStringLiteral("Abbruch nach Fehler")})
    EXPECT_TRUE(repliProtocolText.contains(part)) << part.toStdString() << "\n" << repliProtocolText.toStdString();
}

// A row alone, a tree whose root fits but not with its details, and a
// block of mode 2, which deletes what its statement selects before it
// writes: cut, its second file would delete the rows of the first.
INSTANTIATE_TEST_SUITE_P(Cases, UnfitLine,
                         ::testing::Values(Unfit{"Row", "", 3, 2500, 0, "R01"}, Unfit{"Tree", "", 3, 400, 5, "R01"},
                                           Unfit{"ModeTwo", "ImportMode=2", 40, 100, 0, "R"}),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
