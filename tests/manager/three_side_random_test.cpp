// A server and two clients (K01_Nord and K02_Sued) holding a record tree
// (roots kvd_d40, details kvd_d41, each root with a body of 700 KB in
// kvd_d42 so that every run is cut into one part per root), driven through
// "syncomat terminate" by a random workload under a seed: details added,
// renamed, moved between roots (the old root changed with it or not),
// marked deleted and deleted outright, roots added, renamed and removed;
// passes of any side at random moments, some killed amid an import and
// finished by a later pass; a carrier that holds parts back for passes or
// days, so parts arrive in any order; and in some workloads the clients
// delivering into one shared input folder of the server until the operator
// gives K02_Sued a folder of its own, the carrier following a step late.
//
// An oracle keeps every row each action wrote. After quiet passes every
// side holds, for each row, the one the latest action wrote: no row
// nobody deleted is lost, and a marking holds until a later change. A
// detail deleted outright travels only where its file's root changed
// (see docs/record-trees.md): it ends deleted everywhere, only where it
// was deleted, or back on every side; where it is live, all sides hold
// one row written before the deletion, not older than any a whole pass
// had sent.
//
// The bounded run takes fixed seeds; NMQ_RANDOM_SEEDS (a count of new
// seeds, or a list separated by ",") runs others on demand. A failure
// prints its seed, its steps and each side's first divergence.
#include <QDir>
#include <QFile>
#include <map>
#include <random>
#include <set>
#include <sstream>

#include "foundation/system_information.h"
#include "tests/manager/program_fixture.h"
#include "tests/slowdown.h"

namespace {

// A row as the oracle and the comparison read it, and the date of its
// latest change (the later of upd_date and del_date).
struct Version {
  QString row, date;
  bool newerThan(const Version &other) const {
    return date != other.date ? date > other.date : row > other.row;
  }
};

// A detail deleted outright: who deleted it, and every row written of it
// before (a row its writer changed again or deleted before its next pass
// never left that side).
struct Outright {
  QString side;
  std::vector<Version> before;
};

const char *const kSides[] = {"server", "nord", "sued"};

// One archive on its way: the link it travels and the carrier step from
// which on it may be delivered.
struct Held {
  QString file;
  int link;
  int due;
};

class ThreeSideRandom : public ProgramTest {
 protected:
  // The folders a link's archives leave and arrive in.
  struct Link {
    QString from, to;
  };

  void SetUp() override {
    ProgramTest::SetUp();
    for (const char *folder : {"nord_out", "sued_out", "server_nord_out", "server_sued_out", "nord_to_server",
                               "sued_to_server", "server_to_nord", "server_to_sued", "held"})
      ASSERT_TRUE(QDir(dir.path()).mkpath(QLatin1String(folder)));
  }

  // The tree's tables, two roots with a body each and four details, the
  // definition with its line both ways, and the peers.
  void installSide(const QString &name, int datId, const QList<QStringList> &peers) {
    QString script = QStringLiteral(
        "create table kvd_d40 (id varchar2(32) primary key, name varchar2(80), deleted number(3) default 0, "
        "mandant number(10) default -1, upd_date date, del_user number(10), del_date date);\r\n"
        "create table kvd_d41 (id varchar2(32) primary key, d40_id varchar2(32), text varchar2(80), "
        "deleted number(3) default 0, upd_date date, del_user number(10), del_date date);\r\n"
        "create table kvd_d42 (id varchar2(32) primary key, d40_id varchar2(32), body clob, "
        "deleted number(3) default 0, upd_date date, del_user number(10), del_date date);\r\n"
        "insert into kvd_s17 (id, sid, bez) values ('S17', 20, 'Bäume');\r\n"
        "insert into kvd_s1711 (id, sid, bez, s17_sid, typ, suchb, tv_own, tv_lvl, tv_pos, tv_img) "
        "values ('S1711', 21, 'Bäume', 20, 3, 'SYNCOMAT', -1, 1, 1, 1);\r\n"
        "insert into kvd_s1710 (id, sid, s17_sid, lfdnr, bez, inhalt, params, inaktiv) values ('S1710', 22, 20, 1, "
        "'Wurzeln', 'select * from kvd_d40 d40', 'DIRECTION=BOTH\r\nADD_LAST_TRANS_REPLI_DATE=1', 0)");
    int sid = 1001;
    for (const QStringList &peer : peers)
      script += QStringLiteral(";\r\ninsert into kvd_s1722 (id, sid, code, bez, in_path, out_path, start_time, "
                               "s50_sid) values ('P%1', %1, '%2', 'Gegenseite', '%3', '%4', '06:00', -1)")
                    .arg(sid++)
                    .arg(peer.at(0), path(peer.at(1)), path(peer.at(2)));
    install(name, datId, script);
    const QString user = path(name) + QStringLiteral("/user/") + getUserName();
    ASSERT_TRUE(QDir().mkpath(user));
    write(user + QStringLiteral("/trans_rep.ini"),
          "[kvd_d40]\n1=kvd_d40 id\n2=kvd_d41 id d40_id=kvd_d40.id\n3=kvd_d42 id d40_id=kvd_d40.id\n");
    write(user + QStringLiteral("/syncomat.ini"), "[Options]\nUnpackMaxEntryMB=1\nUnpackMaxArchiveMB=1\n");
    for (int root = 1; root <= 2; ++root) addRootRows(name, QStringLiteral("R%1").arg(root), kStart);
    for (int detail = 1; detail <= 4; ++detail)
      execute(name, QStringLiteral("insert into kvd_d41 (id, d40_id, text, upd_date) values ('D%1', 'R%2', "
                                   "'Position %1', '%3')")
                        .arg(detail)
                        .arg(detail % 2 + 1)
                        .arg(kStart));
  }

  void addRootRows(const QString &side, const QString &root, const QString &at) {
    execute(side, QStringLiteral("insert into kvd_d40 (id, name, upd_date) values ('%1', 'Wurzel %1', '%2')")
                      .arg(root, at));
    execute(side, QStringLiteral("insert into kvd_d42 (id, d40_id, body, upd_date) values ('B%1', '%1', "
                                 "replace(hex(zeroblob(350000)), '00', 'xy'), '%2')")
                      .arg(root, at));
  }

  // ---- the workload -------------------------------------------------------

  void runSeed(quint32 seed, int events) {
    seed_ = seed;
    rng_.seed(seed);
    shared_ = chance(40);
    installSide(QStringLiteral("server"), 1,
                {{QStringLiteral("K01_Nord"), QStringLiteral("nord_to_server"), QStringLiteral("server_nord_out")},
                 {QStringLiteral("K02_Sued"), shared_ ? QStringLiteral("nord_to_server") : QStringLiteral("sued_to_server"),
                  QStringLiteral("server_sued_out")}});
    installSide(QStringLiteral("nord"), 2, {{QStringLiteral("S"), QStringLiteral("server_to_nord"),
                                             QStringLiteral("nord_out")}});
    installSide(QStringLiteral("sued"), 3, {{QStringLiteral("S_Sued"), QStringLiteral("server_to_sued"),
                                             QStringLiteral("sued_out")}});
    links_ = {{QStringLiteral("nord_out"), QStringLiteral("nord_to_server")},
              {QStringLiteral("sued_out"), shared_ ? QStringLiteral("nord_to_server") : QStringLiteral("sued_to_server")},
              {QStringLiteral("server_nord_out"), QStringLiteral("server_to_nord")},
              {QStringLiteral("server_sued_out"), QStringLiteral("server_to_sued")}};
    step(shared_ ? "K01_Nord and K02_Sued deliver into one folder of the server" : "a folder for each client");
    for (const QString &key : {QStringLiteral("R1"), QStringLiteral("R2")}) {
      remember(roots_, key, rootRow(QStringLiteral("server"), key));
      bodies_.insert(QStringLiteral("B") + key);
    }
    for (int detail = 1; detail <= 4; ++detail) {
      const QString key = QStringLiteral("D%1").arg(detail);
      remember(details_, key, detailRow(QStringLiteral("server"), key));
      history_[key].push_back(details_.at(key));
      surelySent_[key] = details_.at(key);
    }
    nextRoot_ = 3;
    nextDetail_ = 5;

    clock_ = QDateTime(QDate(2031, 3, 10), QTime(8, 0));
    for (int round = 0; round < 2; ++round)
      for (const char *side : kSides) {
        carry(true);
        ASSERT_NO_FATAL_FAILURE(pass(QLatin1String(side), false));
      }
    repointAt_ = shared_ ? int(pick(events)) : -1;
    for (int event = 0; event < events; ++event) {
      ASSERT_NO_FATAL_FAILURE(randomEvent(event));
    }
    ASSERT_NO_FATAL_FAILURE(quietPasses());
    compare();
  }

  void randomEvent(int event) {
    if (event == repointAt_) {
      // The operator gives K02_Sued a folder of its own; the carrier
      // goes on delivering into the old one for a step or two.
      execute(QStringLiteral("server"), QStringLiteral("update kvd_s1722 set in_path = '%1' where code = 'K02_Sued'")
                                            .arg(path(QStringLiteral("sued_to_server"))));
      repointCarrierAt_ = carrierStep_ + int(pick(3));
      step("the server reads K02_Sued from a folder of its own, the carrier follows at step " +
           QString::number(repointCarrierAt_));
    }
    advance(chance(4) ? 86400 * (1 + pick(3)) : 60 + pick(180));
    const quint32 kind = pick(100);
    if (kind < 50) {
      const QString side = QLatin1String(kSides[pick(3)]);
      for (quint32 n = 1 + pick(2); n > 0; --n) {
        ASSERT_NO_FATAL_FAILURE(act(side));
        advance(1 + pick(20));
      }
    } else {
      carry(false);
      ASSERT_NO_FATAL_FAILURE(pass(QLatin1String(kSides[pick(3)]), chance(12)));
    }
  }

  // One action of a person on a side, on what that side holds.
  void act(const QString &side) {
    const QString at = now();
    const QStringList liveRoots = rowTexts(side, QStringLiteral("select id from kvd_d40 where deleted = 0 order by id"));
    QStringList liveDetails;
    for (const QString &id : rowTexts(side, QStringLiteral("select id from kvd_d41 where deleted = 0 order by id")))
      if (!outright_.count(id)) liveDetails << id;
    QStringList rootsToTouch;
    for (const QString &id : liveRoots)
      if (deletedOf(roots_.at(id).row) == QLatin1String("0")) rootsToTouch << id;
    const quint32 kind = pick(100);
    if (kind < 12 && !rootsToTouch.isEmpty()) {
      const QString id = QStringLiteral("D%1").arg(nextDetail_++), root = anyOf(rootsToTouch);
      execute(side, QStringLiteral("insert into kvd_d41 (id, d40_id, text, upd_date) values ('%1', '%2', 'neu %3', "
                                   "'%4')").arg(id, root, side, at));
      wrote(side, "adds " + id + " below " + root, details_, id, detailRow(side, id));
    } else if (kind < 35 && !liveDetails.isEmpty()) {
      const QString id = anyOf(liveDetails);
      execute(side, QStringLiteral("update kvd_d41 set text = '%1 %2', upd_date = '%2' where id = '%3'")
                        .arg(side, at, id));
      wrote(side, "renames " + id, details_, id, detailRow(side, id));
    } else if (kind < 60 && !liveDetails.isEmpty() && rootsToTouch.size() > 1) {
      const QString id = anyOf(liveDetails);
      const QString from = rowTexts(side, QStringLiteral("select d40_id from kvd_d41 where id = '%1'").arg(id)).value(0);
      QString to = anyOf(rootsToTouch);
      if (to == from) to = rootsToTouch.at((rootsToTouch.indexOf(to) + 1) % rootsToTouch.size());
      execute(side, QStringLiteral("update kvd_d41 set d40_id = '%1', upd_date = '%2' where id = '%3'")
                        .arg(to, at, id));
      wrote(side, "moves " + id + " from " + from + " to " + to, details_, id, detailRow(side, id));
      if (chance(60) && rootsToTouch.contains(from)) renameRoot(side, from, at);
    } else if (kind < 72 && !liveDetails.isEmpty()) {
      const QString id = anyOf(liveDetails);
      execute(side, QStringLiteral("update kvd_d41 set deleted = -2, del_user = 7, del_date = '%1' where id = '%2'")
                        .arg(at, id));
      wrote(side, "marks " + id + " deleted", details_, id, detailRow(side, id));
    } else if (kind < 80 && !liveDetails.isEmpty()) {
      const QString id = anyOf(liveDetails);
      const QString root = rowTexts(side, QStringLiteral("select d40_id from kvd_d41 where id = '%1'").arg(id)).value(0);
      execute(side, QStringLiteral("delete from kvd_d41 where id = '%1'").arg(id));
      outright_[id] = {side, history_[id]};
      pendingAt_[side].erase(id);
      step(side + " deletes " + id + " outright");
      if (chance(50) && rootsToTouch.contains(root)) renameRoot(side, root, at);
    } else if (kind < 88 && !rootsToTouch.isEmpty()) {
      renameRoot(side, anyOf(rootsToTouch), at);
    } else if (kind < 94 || rootsToTouch.size() < 3) {
      const QString id = QStringLiteral("R%1").arg(nextRoot_++);
      addRootRows(side, id, at);
      wrote(side, "adds the root " + id, roots_, id, rootRow(side, id));
      bodies_.insert(QStringLiteral("B") + id);
    } else {
      // A root removed as the application does: marked, with its details.
      const QString id = anyOf(rootsToTouch);
      execute(side, QStringLiteral("update kvd_d40 set deleted = -2, del_user = 7, del_date = '%1' where id = '%2'")
                        .arg(at, id));
      wrote(side, "removes the root " + id, roots_, id, rootRow(side, id));
      for (const QString &detail :
           rowTexts(side, QStringLiteral("select id from kvd_d41 where deleted = 0 and d40_id = '%1'").arg(id))) {
        if (outright_.count(detail)) continue;
        execute(side, QStringLiteral("update kvd_d41 set deleted = -2, del_user = 7, del_date = '%1' where id = '%2'")
                          .arg(at, detail));
        wrote(side, "  with it marks " + detail, details_, detail, detailRow(side, detail));
      }
    }
  }

  void renameRoot(const QString &side, const QString &id, const QString &at) {
    execute(side, QStringLiteral("update kvd_d40 set name = '%1 %2', upd_date = '%2' where id = '%3'")
                      .arg(side, at, id));
    wrote(side, "renames the root " + id, roots_, id, rootRow(side, id));
  }

  // A pass of the side at the clock, killed at its first commit of an
  // import's rows if asked (a pass that imports nothing ends whole).
  void pass(const QString &side, bool killed) {
    QProcessEnvironment env =
        killed ? faultEnvironment("import-rows-committed", 1) : programEnvironment();
    env.insert(QStringLiteral("NMQ_CLOCK_AT"), now());
    output.clear();
    const int code = runProgram(side, env);
    step(side + (killed ? " passes, killed at its first commit: " : " passes: ") + QString::number(code));
    // A whole pass sent every row its side wrote since its last one.
    if (code == 0) {
      for (const auto &[id, v] : pendingAt_[side])
        if (!surelySent_.count(id) || v.newerThan(surelySent_.at(id))) surelySent_[id] = v;
      pendingAt_[side].clear();
    }
    if (killed) {
      ASSERT_TRUE(code == -1 || code == 0) << trail() << output.toStdString();
    } else {
      ASSERT_EQ(code, 0) << trail() << output.toStdString()
                         << errorRows(side).join(u'\n').toStdString();
    }
    // The program's clock ran on during the pass.
    advance(300);
  }

  // The carrier's step: new archives go on now or are held for some
  // steps (or all go, when asked), in any order.
  void carry(bool all) {
    ++carrierStep_;
    if (repointCarrierAt_ >= 0 && carrierStep_ >= repointCarrierAt_) {
      links_[1].to = QStringLiteral("sued_to_server");
      repointCarrierAt_ = -1;
    }
    for (int link = 0; link < links_.size(); ++link)
      for (const QString &file :
           QDir(path(links_[link].from)).entryList({QStringLiteral("*.zip")}, QDir::Files, QDir::Name)) {
        ASSERT_TRUE(QFile::rename(path(links_[link].from) + u'/' + file, path(QStringLiteral("held/")) + file));
        held_.push_back({file, link, carrierStep_ + (all || !chance(35) ? 0 : 1 + int(pick(4)))});
      }
    // Those due, in random order.
    std::vector<Held> due, later;
    for (const Held &h : held_) (all || h.due <= carrierStep_ ? due : later).push_back(h);
    for (size_t n = due.size(); n > 1; --n) std::swap(due[n - 1], due[pick(quint32(n))]);
    for (const Held &h : due) {
      ASSERT_TRUE(QFile::rename(path(QStringLiteral("held/")) + h.file, path(links_[h.link].to) + u'/' + h.file));
      step("  carrier: " + h.file + " into " + links_[h.link].to);
    }
    held_ = later;
  }

  // Every held archive goes; then rounds of passes until a round changes
  // no side's rows (each pass sends a file, if only an empty one).
  void quietPasses() {
    step("quiet from here");
    std::string before;
    for (int round = 0; round < 8; ++round) {
      advance(600);
      for (const char *side : kSides) {
        carry(true);
        ASSERT_NO_FATAL_FAILURE(pass(QLatin1String(side), false));
      }
      const std::string current = snapshot();
      if (current == before) return;
      before = current;
    }
    ADD_FAILURE() << "seed " << seed_ << ": the sides' rows still change after eight quiet rounds" << trail();
  }

  std::string snapshot() {
    std::string all;
    for (const char *side : kSides)
      all += rows(QLatin1String(side), QStringLiteral("kvd_d40")).join(u' ').toStdString() + "|" +
             rows(QLatin1String(side), QStringLiteral("kvd_d41")).join(u' ').toStdString() + "\n";
    return all;
  }

  // ---- the oracle ----------------------------------------------------------

  // Every side holds each row the latest action wrote; a detail deleted
  // outright as the pages allow; every body live; no other row.
  void compare() {
    std::ostringstream diverged;
    for (const char *sideName : kSides) {
      const QString side = QLatin1String(sideName);
      std::map<QString, QString> roots, details;
      for (const QString &row : rows(side, QStringLiteral("kvd_d40"))) roots[row.section(u'|', 0, 0)] = row;
      for (const QString &row : rows(side, QStringLiteral("kvd_d41"))) details[row.section(u'|', 0, 0)] = row;
      QStringList wrong;
      expectRows(roots_, roots, {}, wrong);
      expectRows(details_, details, outright_, wrong);
      for (const auto &[id, o] : outright_) {
        const bool holds = details.count(id) > 0;
        const QString row = holds ? details.at(id).section(u'|', 1) : QString();
        const bool deleted = !holds || deletedOf(row) == QLatin1String("-2");
        outrightEnds_[id] += deleted ? (holds ? 'm' : 'a') : 'l';
        if (deleted) continue;
        outrightLive_[id].insert(row);
        // Live, it is a row written before the deletion, and not older
        // than one that surely reached another side.
        const auto written = std::find_if(o.before.begin(), o.before.end(),
                                          [&](const Version &v) { return v.row == row; });
        if (written == o.before.end())
          wrong << id + ": " + row + ", a row nobody wrote before " + o.side + " deleted it outright";
        else if (surelySent_.count(id) && surelySent_.at(id).newerThan(*written))
          wrong << id + ": " + row + ", older than " + surelySent_.at(id).row + " sent before " + o.side +
                       " deleted it outright";
      }
      for (const auto &[id, row] : roots)
        if (!roots_.count(id)) wrong << "unknown root " + row;
      for (const auto &[id, row] : details)
        if (!details_.count(id)) wrong << "unknown detail " + row;
      const QStringList bodies =
          rowTexts(side, QStringLiteral("select id || ':' || deleted || ':' || length(body) from kvd_d42 order by id"));
      QStringList expected;
      for (const QString &id : bodies_) expected << id + QStringLiteral(":0:700000");
      expected.sort();
      if (bodies != expected) wrong << "bodies " + bodies.join(u',') + " instead of " + expected.join(u',');
      if (!wrong.isEmpty())
        diverged << "\n" << sideName << ": " << wrong.mid(0, 3).join(QStringLiteral("; ")).toStdString()
                 << (wrong.size() > 3 ? " (and " + std::to_string(wrong.size() - 3) + " more)" : "");
    }
    // A detail deleted outright ends alike: deleted everywhere, only where
    // it was deleted, or back everywhere.
    for (auto &[id, ends] : outrightEnds_) {
      const bool everywhere = !ends.contains(u'l');
      const bool back = ends == QStringLiteral("lll");
      const int deleter = int(std::find_if(std::begin(kSides), std::end(kSides),
                                           [&](const char *s) { return outright_.at(id).side == QLatin1String(s); }) -
                              std::begin(kSides));
      QString only = QStringLiteral("lll");
      only[deleter] = u'a';
      if (!everywhere && !back && ends != only)
        diverged << "\n" << id.toStdString() << " deleted outright by " << outright_.at(id).side.toStdString()
                 << " ends " << ends.toStdString() << " (a: absent, m: marked, l: live; sides server, nord, sued)";
      if (outrightLive_[id].size() > 1)
        diverged << "\n" << id.toStdString() << " deleted outright by " << outright_.at(id).side.toStdString()
                 << " ends live in different rows: "
                 << QStringList(outrightLive_[id].begin(), outrightLive_[id].end()).join(QStringLiteral(", ")).toStdString();
    }
    for (const char *side : kSides)
      if (!errorRows(QLatin1String(side)).isEmpty())
        diverged << "\n" << side << " error rows: " << errorRows(QLatin1String(side)).join(u'\n').toStdString();
    EXPECT_TRUE(diverged.str().empty()) << "seed " << seed_ << " diverged:" << diverged.str() << trail();
  }

  void expectRows(const std::map<QString, Version> &oracle, const std::map<QString, QString> &held,
                  const std::map<QString, Outright> &skip, QStringList &wrong) {
    for (const auto &[id, v] : oracle) {
      if (skip.count(id)) continue;
      const QString want = id + u'|' + v.row;
      const auto found = held.find(id);
      if (found == held.end())
        wrong << id + ": missing, the latest action wrote " + v.row;
      else if (found->second != want)
        wrong << id + ": " + found->second.section(u'|', 1) + ", the latest action wrote " + v.row;
    }
  }

  // Rows as "id|fields", the fields (separated by "|") as the oracle
  // keeps them, the two dates last.
  QStringList rows(const QString &side, const QString &table) {
    return rowTexts(side, table == QLatin1String("kvd_d40")
                              ? QStringLiteral("select id || '|' || name || '|' || deleted || '|' || upd_date || '|' "
                                               "|| coalesce(del_date, '') from kvd_d40 order by id")
                              : QStringLiteral("select id || '|' || d40_id || '|' || text || '|' || deleted || '|' "
                                               "|| upd_date || '|' || coalesce(del_date, '') from kvd_d41 order by id"));
  }
  Version rootRow(const QString &side, const QString &id) { return versionOf(rows(side, QStringLiteral("kvd_d40")), id); }
  Version detailRow(const QString &side, const QString &id) {
    return versionOf(rows(side, QStringLiteral("kvd_d41")), id);
  }
  static Version versionOf(const QStringList &rows, const QString &id) {
    for (const QString &row : rows)
      if (row.section(u'|', 0, 0) == id)
        return {row.section(u'|', 1), qMax(row.section(u'|', -2, -2), row.section(u'|', -1))};
    ADD_FAILURE() << id.toStdString() << " not found";
    return {};
  }
  // The deleted flag of a row as rows() reads it.
  static QString deletedOf(const QString &row) { return row.section(u'|', -3, -3); }

  void wrote(const QString &side, const QString &what, std::map<QString, Version> &oracle, const QString &id,
             const Version &v) {
    step(side + u' ' + what + ": " + v.row);
    remember(oracle, id, v);
    if (&oracle == &details_) {
      history_[id].push_back(v);
      pendingAt_[side][id] = v;
    }
  }
  static void remember(std::map<QString, Version> &oracle, const QString &id, const Version &v) {
    const auto found = oracle.find(id);
    if (found == oracle.end() || v.newerThan(found->second)) oracle[id] = v;
  }

  // ---- the seed's dice and the steps it took -------------------------------

  quint32 pick(quint32 n) { return n ? quint32(rng_() % n) : 0; }
  bool chance(quint32 percent) { return pick(100) < percent; }
  QString anyOf(const QStringList &list) { return list.at(int(pick(quint32(list.size())))); }
  void advance(qint64 seconds) { clock_ = clock_.addSecs(seconds); }
  QString now() const { return clock_.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }
  void step(const QString &what) { steps_ << now() + u' ' + what; }
  std::string trail() const {
    return "\nseed " + std::to_string(seed_) + " (NMQ_RANDOM_SEEDS=" + std::to_string(seed_) + ", runs it again), its steps:\n" +
           steps_.join(u'\n').toStdString();
  }

  static inline const QString kStart = QStringLiteral("2031-03-09 10:00:00");

  quint32 seed_ = 0;
  std::mt19937 rng_;
  QDateTime clock_;
  bool shared_ = false;
  int repointAt_ = -1, repointCarrierAt_ = -1, carrierStep_ = 0;
  QList<Link> links_;
  std::vector<Held> held_;
  std::map<QString, Version> roots_, details_;
  std::set<QString> bodies_;
  // Every row written of each detail; what each side wrote since its last
  // whole pass; the newest row of each detail a whole pass sent.
  std::map<QString, std::vector<Version>> history_;
  std::map<QString, std::map<QString, Version>> pendingAt_;
  std::map<QString, Version> surelySent_;
  std::map<QString, Outright> outright_;
  std::map<QString, QString> outrightEnds_;
  std::map<QString, std::set<QString>> outrightLive_;
  int nextRoot_ = 3, nextDetail_ = 5;
  QStringList steps_;
};

// Seed 4 re-points a shared folder with a file left in it; seed 5 marks a
// detail after its move, whose parts arrive late; in seed 1742908716 a
// client marks a detail the server's tree lacks, and the server, which
// got it back by a late file of the other client, sends it live again
// under the same root.
const quint32 kFixedSeeds[] = {1, 4, 5, 1742908716};
// The events of a workload (a seed names the same one in either run).
constexpr int kEvents = 30;

// The seeds NMQ_RANDOM_SEEDS asks for: a count of new ones, or a list.
std::vector<quint32> seedsOnDemand() {
  const QString wanted = qEnvironmentVariable("NMQ_RANDOM_SEEDS");
  std::vector<quint32> seeds;
  if (wanted.contains(u',')) {
    for (const QString &seed : wanted.split(u',', Qt::SkipEmptyParts)) seeds.push_back(seed.trimmed().toUInt());
  } else {
    std::random_device device;
    for (uint n = wanted.toUInt(); n > 0; --n) seeds.push_back(device());
  }
  return seeds;
}

// The bounded run: fixed seeds, the same workloads every time; fewer and
// shorter under the sanitizers.
class ThreeSideRandomSeeds : public ThreeSideRandom, public ::testing::WithParamInterface<quint32> {};

TEST_P(ThreeSideRandomSeeds, EverySideHoldsTheLatestActionAndLosesNoRow) {
  if (testSlowdown() > 1 && GetParam() != kFixedSeeds[0]) GTEST_SKIP() << "one seed under the sanitizers";
  runSeed(GetParam(), testSlowdown() > 1 ? 12 : kEvents);
}

INSTANTIATE_TEST_SUITE_P(Fixed, ThreeSideRandomSeeds, ::testing::ValuesIn(kFixedSeeds),
                         [](const auto &info) { return "Seed" + std::to_string(info.param); });

// The long run, on demand: the seeds asked for.
class ThreeSideRandomOnDemand : public ThreeSideRandomSeeds {};
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ThreeSideRandomOnDemand);

TEST_P(ThreeSideRandomOnDemand, EverySideHoldsTheLatestActionAndLosesNoRow) { runSeed(GetParam(), kEvents); }

INSTANTIATE_TEST_SUITE_P(OnDemand, ThreeSideRandomOnDemand, ::testing::ValuesIn(seedsOnDemand()),
                         [](const auto &info) { return "Seed" + std::to_string(info.param); });

}  // namespace
