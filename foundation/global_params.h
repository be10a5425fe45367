// Global parameters: the process-wide named values of the framework, held
// in memory only (TGloParam items of the TGloParams collection of the one
// TParamStorer that the context storer owns). Modules reach them through
// nmqContext; initGloVars registers them with their defaults.
#pragma once

#include <QString>
#include <memory>
#include <vector>

#include "platform/variant.h"

class TGloParam {
 public:
  QString Name;
  bool ReadOnly = false;  // stored and copied; no read or write consults it
  Variant Value;

  // The name, or the class name when the name is empty.
  QString DisplayName() const;
};

class TGloParams {
 public:
  TGloParams() = default;
  TGloParams(const TGloParams &) = delete;
  TGloParams &operator=(const TGloParams &) = delete;

  int Count() const { return int(items_.size()); }
  TGloParam *Items(int index) const { return items_.at(size_t(index)).get(); }
  // A new item at the end; the collection owns it.
  TGloParam *Add();
  void Clear() { items_.clear(); }
  // The first item whose name equals name ignoring case; null when none.
  TGloParam *FindParam(const QString &name) const;
  // Replaces the own items by copies of the other's.
  void Assign(const TGloParams &other);

 private:
  std::vector<std::unique_ptr<TGloParam>> items_;
};

class TParamStorer {
 public:
  TParamStorer() = default;
  TGloParams &Items() { return items_; }
  const TGloParams &Items() const { return items_; }
  // Copies the given items; null does nothing.
  void SetItems(const TGloParams *items);

  // Adds the parameter when missing (keeping the name's letter case of this
  // first write), then stores the value. Nothing else happens.
  void SetGloParam(const QString &name, const Variant &value);
  // The value as text, or the default as text when that is blank; the
  // default unchanged when the parameter does not exist.
  Variant GetGloParam(const QString &name, const Variant &defaultValue) const;

 private:
  TGloParams items_;
};

// Registers every global parameter with its default, in the framework's
// order, through nmqContext. Raises EnmqException when there is no context.
void initGloVars();
