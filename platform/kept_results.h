// Results kept by their key for the next call with the same key: for work
// that the same few inputs ask for again and again. When full, the whole
// set is forgotten; the inputs in use come back at once.
#pragma once

#include <QHash>

template <class Key, class Value, qsizetype Limit>
class TKeptResults {
 public:

  // The kept result of key, made by make() when there is none. Valid until
  // the next call.
  template <class Make>
  const Value &get(const Key &key, Make make) {
    auto it = kept_.constFind(key);
    if (it == kept_.constEnd()) {
      if (kept_.size() >= Limit) kept_.clear();
      it = kept_.insert(key, make());
    }
    return *it;
  }
  void clear() { kept_.clear(); }

 private:
  QHash<Key, Value> kept_;
};
