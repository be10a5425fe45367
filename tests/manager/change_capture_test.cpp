// Changes that reach the database between passes or late, through the
// real "syncomat terminate" with its clock started where each step says:
// a server with two clients, rows the application saves with its own
// connection, archives carried by hand when they arrive late. After the
// last passes every installation holds the same rows.
#include <QDir>
#include <array>

#include "tests/manager/program_fixture.h"

namespace {

// A step: "run" an installation with its clock started at `at`; "save" a
// row `id` there as the application does, its change date `at`;
// "deliver" what client k1 put out to the server's input folder.
struct Step {
  const char *what, *who, *at, *id;
};

struct Case {
  const char *name;
  const char *options;  // section Options of every program ini
  QList<Step> steps;
  QStringList compared;  // installations that end with the same rows
  QStringList rows;      // the rows they hold
};

void PrintTo(const Case &c, std::ostream *out) { *out << c.name; }

class ChangeCapture : public ProgramTest, public ::testing::WithParamInterface<Case> {
 protected:
  // The server takes k1's files from from_k1, where they arrive only when
  // delivered, and k2's from k2's output folder directly.
  void SetUp() override {
    ProgramTest::SetUp();
    for (const char *folder : {"to_k1", "to_k2", "from_k1", "from_k2", "k1_out"}) QDir(dir.path()).mkdir(QLatin1String(folder));
    installWith(QStringLiteral("server"), 1, {{"K1", "from_k1", "to_k1"}, {"K2", "from_k2", "to_k2"}});
    installWith(QStringLiteral("k1"), 2, {{"S", "to_k1", "k1_out"}});
    installWith(QStringLiteral("k2"), 3, {{"S", "to_k2", "from_k2"}});
  }

  void installWith(const QString &name, int datId, std::initializer_list<std::array<const char *, 3>> participants) {
    QString script = customerExchange();
    int sid = 1000;
    for (const auto &[code, in, out] : participants)
      script += QStringLiteral(";\r\ninsert into kvd_s1722 (id, sid, code, bez, in_path, out_path, start_time, s50_sid) "
                               "values ('P%1', %1, '%2', 'Teilnehmer %2', '%3', '%4', '06:00', -1)")
                    .arg(++sid)
                    .arg(QLatin1String(code), path(QLatin1String(in)), path(QLatin1String(out)));
    install(name, datId, script);
    QFile ini(path(name) + QStringLiteral("/syncomat.ini"));
    ASSERT_TRUE(ini.open(QIODevice::Append));
    ini.write(QByteArray("[Options]\n") + GetParam().options);
  }

  void save(const QString &who, const QString &id, const QString &at) {
    auto connection = newConnection(database(who));
    ASSERT_TRUE(connection->openConnection(true, false));
    ASSERT_EQ(connection->exec_sql(QStringLiteral("insert into kvd_d20 (id, name, ins_date, upd_date) values "
                                                  "(:id, :name, to_date(:at, 'yyyy-mm-dd hh24:mi:ss'), "
                                                  "to_date(:at, 'yyyy-mm-dd hh24:mi:ss'))"),
                                   {id, QStringLiteral("Kunde ") + id, at}),
              QString());
  }

  void deliver() {
    for (const QString &archive : QDir(path(QStringLiteral("k1_out"))).entryList({QStringLiteral("*.zip")}, QDir::Files))
      ASSERT_TRUE(QFile::rename(path(QStringLiteral("k1_out/")) + archive, path(QStringLiteral("from_k1/")) + archive));
  }

  void runAt(const QString &who, const QString &at) {
    QProcessEnvironment env = programEnvironment();
    env.insert(QStringLiteral("NMQ_CLOCK_AT"), at);
    ASSERT_EQ(runProgram(who, env), 0) << who.toStdString() << " " << at.toStdString() << output.data();
  }

  // Every row with each change: key, name, dates, deletion.
  QString rows(const QString &who) {
    return query(who, QStringLiteral("select id || ' ' || name || ' ' || to_char(upd_date, 'dd.mm.yyyy hh24:mi:ss') || "
                                     "' ' || deleted from kvd_d20 order by id"));
  }
};

TEST_P(ChangeCapture, EveryInstallationEndsWithEveryChange) {
  for (const Step &step : GetParam().steps) {
    const QString what = QLatin1String(step.what), who = QLatin1String(step.who), at = QLatin1String(step.at);
    SCOPED_TRACE((what + QLatin1Char(' ') + who + QLatin1Char(' ') + at).toStdString());
    if (what == QLatin1String("run")) runAt(who, at);
    else if (what == QLatin1String("save")) save(who, QLatin1String(step.id), at);
    else deliver();
    if (HasFatalFailure()) return;
  }
  for (const QString &who : GetParam().compared)
    EXPECT_EQ(rows(who).toStdString(), GetParam().rows.join(QLatin1Char(',')).toStdString()) << who.toStdString();
}

// A pass at 00:00:02 stamps the new day; rows saved before midnight but
// seen only after it (a transaction begun before midnight, a writer's
// clock behind) still go with the next pass, both ways.
const Case kAcrossMidnight{
    "AcrossMidnight",
    "",
    {{"run", "k2", "2032-01-01 00:00:02", ""},
     {"run", "server", "2032-01-01 00:00:02", ""},
     {"save", "k2", "2031-12-31 23:59:58", "X"},
     {"save", "server", "2031-12-31 23:59:59", "Y"},
     {"run", "k2", "2032-01-01 00:10:00", ""},
     {"run", "server", "2032-01-01 00:15:00", ""},
     {"run", "k2", "2032-01-01 00:20:00", ""}},
    {"server", "k2"},
    {"X Kunde X 31.12.2031 23:59:58 0", "Y Kunde Y 31.12.2031 23:59:59 0"}};

// k1 saves X1 at 23:00 and runs at 23:05; its archive reaches the server
// after the server's pass at 00:05, and the server imports it at 00:30:
// X1 reaches k2 with the server's next export. With passes later than
// the margin reaches, the entry of the late import carries it.
QList<Step> lateArchive(const char *serverPass, const char *serverImport) {
  return {{"run", "server", "2032-03-10 12:00:00", ""}, {"run", "k1", "2032-03-10 12:01:00", ""},
          {"run", "k2", "2032-03-10 12:02:00", ""},     {"save", "k1", "2032-03-10 23:00:00", "X1"},
          {"run", "k1", "2032-03-10 23:05:00", ""},     {"run", "server", serverPass, ""},
          {"deliver", "k1", "", ""},                    {"run", "server", serverImport, ""},
          {"run", "k2", "2032-03-11 04:40:00", ""},     {"deliver", "k1", "", ""},
          {"run", "k1", "2032-03-11 04:45:00", ""}};
}

const QStringList kX1{"X1 Kunde X1 10.03.2032 23:00:00 0"};

INSTANTIATE_TEST_SUITE_P(
    Cases, ChangeCapture,
    ::testing::Values(kAcrossMidnight,
                      Case{"ArchiveADayLate", "", lateArchive("2032-03-11 00:05:00", "2032-03-11 00:30:00"),
                           {"server", "k1", "k2"}, kX1},
                      Case{"ArchiveADayLateBeyondTheMargin", "",
                           lateArchive("2032-03-11 03:05:00", "2032-03-11 03:30:00"), {"server", "k1", "k2"}, kX1}),
    [](const auto &info) { return std::string(info.param.name); });

}  // namespace
