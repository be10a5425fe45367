// Loading of Qt's own translations.
#include "platform/ui/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

namespace {

bool namesALanguage(const QLocale &locale) {
  return locale.language() != QLocale::C && locale.language() != QLocale::AnyLanguage;
}

}  // namespace

QString installQtTranslations(const QLocale &system) {
  // Holds the translator this routine installed last; the QPointer turns null if that translator
  // is deleted elsewhere.
  static QPointer<QTranslator> installed;
  const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  // Parented to the application, so a translator that is never replaced is freed with it.
  auto *translator = new QTranslator(QCoreApplication::instance());
  const QString name = QStringLiteral("qtbase"), prefix = QStringLiteral("_");
  // The system language is tried first unless it is C or no language, then German. If both fail,
  // any earlier translator stays installed and the answer is empty.
  if (!(namesALanguage(system) && translator->load(system, name, prefix, folder)) &&
      !translator->load(QLocale(QLocale::German, QLocale::Germany), name, prefix, folder)) {
    delete translator;
    return {};
  }
  // The earlier translator is removed only after the new one has loaded.
  if (installed) {
    QCoreApplication::removeTranslator(installed);
    delete installed;
  }
  QCoreApplication::installTranslator(translator);
  installed = translator;
  return translator->language();
}
