// Writes a participant's files of several blocks each into a folder, with
// their checksum sidecars, for the pass benchmarks (bench/pass_syncs_bench.sh):
//
//   bench_block_files FOLDER STAMP FILES ROWS CHANGED
//
// FILES files named REPLI_<STAMP>_S_001_NNN.trp, each of four blocks over
// kvd_d20 (id, nr, name, ort, upd_date) with ROWS rows each but the third:
//   1. mode 3, the file's own customers, changed at CHANGED (a date);
//   2. mode 3, customers as they were sent once ("15.01.2024 08:00:00"),
//      which a target holding them already passes over;
//   3. mode 5, no rows: the file's one customer deleted by its WHERE;
//   4. mode 0, rows of new keys (the stamp in each key).
#include <QCoreApplication>
#include <cstdio>

#include "replication/file/md5_sidecar.h"
#include "tests/replication/block_file.h"

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() != 6) {
    std::fprintf(stderr, "usage: bench_block_files FOLDER STAMP FILES ROWS CHANGED\n");
    return 2;
  }
  const QString folder = args.at(1), stamp = args.at(2), changed = args.at(5);
  const int files = args.at(3).toInt(), rows = args.at(4).toInt();
  const QStringList names = {QStringLiteral("ID"), QStringLiteral("NR"), QStringLiteral("NAME"), QStringLiteral("ORT"),
                             QStringLiteral("UPD_DATE")};
  for (int f = 1; f <= files; ++f) {
    const QString file =
        folder + QStringLiteral("/REPLI_%1_S_001_%2.trp").arg(stamp).arg(f, 3, 10, QLatin1Char('0'));
    QList<QStringList> own, sent, fresh;
    for (int r = 1; r <= rows; ++r) {
      const int nr = f * 1000 + r;
      own << QStringList{QStringLiteral("K%1").arg(nr), QString::number(nr), QStringLiteral("Kunde %1").arg(nr),
                         QStringLiteral("Straubing"), changed};
      sent << QStringList{QStringLiteral("A%1").arg(nr), QString::number(nr), QStringLiteral("Altkunde %1").arg(nr),
                          QStringLiteral("Passau"), QStringLiteral("15.01.2024 08:00:00")};
      fresh << QStringList{QStringLiteral("N%1_%2").arg(stamp).arg(nr), QString::number(nr),
                           QStringLiteral("Neukunde %1").arg(nr), QStringLiteral("Deggendorf"), changed};
    }
    const QString written = writeBlocks(
        file, {{QStringLiteral("select * from kvd_d20 d20 where d20.id like 'K%'"), names, 3, own},
               {QStringLiteral("select * from kvd_d20 d20 where d20.id like 'A%'"), names, 3, sent},
               {QStringLiteral("select * from kvd_d20 d20 where d20.id = 'D%1'").arg(f), names, 5, {}},
               {QStringLiteral("select * from kvd_d20 d20 where d20.id like 'N%'"), names, 0, fresh}});
    if (written.isEmpty() || !writeMd5File(file)) {
      std::fprintf(stderr, "could not write %s\n", qPrintable(file));
      return 1;
    }
  }
  return 0;
}
