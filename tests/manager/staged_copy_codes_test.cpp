// Staged copies of a run killed after its stamp, for participant codes
// that an archive name shows otherwise than the transport file it packs:
// the next run publishes them, and the peer gets every row once.
#include "tests/manager/customer_installation.h"

namespace {

using StagedCopyCodes = CustomerProgramTest;

TEST_F(StagedCopyCodes, AStampedRunOfAnOddCodeIsPublishedByTheNextRun) {
  const QStringList codes{QStringLiteral("Kü1"), QStringLiteral("K 01 Nord"), QStringLiteral("K.01"),
                          QStringLiteral("K*?[1]"), QStringLiteral("K_0123456789012345678901234567890123456")};
  std::vector<Child> killed, again;
  for (int i = 0; i < codes.size(); ++i) {
    const QString name = QStringLiteral("code%1").arg(i);
    installServer(name);
    execute(name, QStringLiteral("delete from kvd_s1722 where code = 'K02'; "
                                 "update kvd_s1722 set code = '%1', out_path = '%2/out'")
                      .arg(codes[i], path(name)));
    killed.push_back({name, faultEnvironment("stamp-saved", 1, "kill"), {}});
    again.push_back({name, programEnvironment(), {}});
  }
  runAll(killed);
  for (int i = 0; i < codes.size(); ++i)
    ASSERT_EQ(QDir(path(QStringLiteral("code%1/out").arg(i))).entryList({QStringLiteral("*.part")}, QDir::Files).size(),
              2)
        << codes[i].toStdString();
  nextSecond();
  runAll(again);
  for (int i = 0; i < codes.size(); ++i) {
    SCOPED_TRACE(codes[i].toStdString());
    const QString name = QStringLiteral("code%1").arg(i);
    const QString out = path(name) + QStringLiteral("/out");
    EXPECT_EQ(again[size_t(i)].exitCode, 0);
    expectNoDebris(name, out);
    EXPECT_EQ(peerNames(out), customers());
  }
  EXPECT_EQ(output, QByteArray());
}

}  // namespace
