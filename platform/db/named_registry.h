// A registry of server-side callables by name, as the embedded engine finds
// procedures and table functions that statements call.
#pragma once

#include <QHash>
#include <QRegularExpression>
#include <QString>

template <typename Callable>
class NamedRegistry {
 public:
  // Registers or replaces an entry. The name may carry a package
  // ("pkg.name"); case and blanks around points do not count.
  void add(const QString &name, Callable callable) { entries_.insert(key(name), std::move(callable)); }
  void remove(const QString &name) { entries_.remove(key(name)); }
  // The entry for a called name, nullptr when there is none. A call with a
  // package also finds an entry registered without one.
  const Callable *find(const QString &name) const {
    const QString k = key(name);
    auto it = entries_.constFind(k);
    if (it == entries_.constEnd()) {
      const qsizetype point = k.lastIndexOf(QLatin1Char('.'));
      if (point >= 0) it = entries_.constFind(k.mid(point + 1));
    }
    return it == entries_.constEnd() ? nullptr : &it.value();
  }

 private:
  static QString key(QString name) {
    static const QRegularExpression blanks(QStringLiteral("\\s"));
    return name.remove(blanks).toLower();
  }

  QHash<QString, Callable> entries_;
};
