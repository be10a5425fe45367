// scripts/screenshots renders one non-blank PNG per registered window into
// the folder it is given, and writes no warning.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include "forms/screenshot_registry.h"
#include "manager/syncomat_form.h"
#include "replication/ui/export_dialogs.h"

namespace {

// Samples every third pixel in both directions against the top-left one; for a 9x9 image that is 9
// pixels. It answers true when all samples match, so an image that differs only on unsampled
// pixels also counts as blank.
bool blank(const QImage &image) {
  const QRgb first = image.pixel(0, 0);
  for (int y = 0; y < image.height(); y += 3)
    for (int x = 0; x < image.width(); x += 3)
      if (image.pixel(x, y) != first) return false;
  return true;
}

// Runs the script as its own process with the binary's path in its environment, waits up to 60
// seconds, and expects exit code 0 and empty stderr.
TEST(Screenshots, EveryRegisteredWindowBecomesANonBlankPngWithoutAWarning) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  QProcess script;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("NMQ_SCREENSHOTS_BIN"), QStringLiteral(NMQ_SCREENSHOTS_BIN));
  script.setProcessEnvironment(environment);
  script.start(QStringLiteral(NMQ_SCREENSHOTS_SCRIPT), {folder.path()});
  ASSERT_TRUE(script.waitForFinished(60000));
  EXPECT_EQ(script.exitCode(), 0);
  EXPECT_EQ(script.readAllStandardError().toStdString(), "");
  // Registering here only yields the expected names: each entry needs its name.png, and every PNG
  // must load and not be blank.
  registerFrameworkScreenshots();
  registerExportDialogScreenshots();
  registerManagerScreenshots();
  const QList<TScreenshotEntry> entries = registeredScreenshots();
  ASSERT_FALSE(entries.isEmpty());
  const QStringList pictures = QDir(folder.path()).entryList({QStringLiteral("*.png")}, QDir::Files);
  for (const TScreenshotEntry &entry : entries)
    EXPECT_TRUE(pictures.contains(entry.name + QStringLiteral(".png"))) << entry.name.toStdString();
  for (const QString &picture : pictures) {
    const QImage image(folder.filePath(picture));
    ASSERT_FALSE(image.isNull()) << picture.toStdString();
    EXPECT_FALSE(blank(image)) << picture.toStdString();
  }
}

}  // namespace
