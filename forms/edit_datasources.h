// The edit data sources of a standard form: an owned collection of named
// items, each holding a data source with its saving switches and events.
// The standard forms of this system declare none; the collection keeps the
// names unique.
#pragma once

#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class TnmqDatasource;
class TnmqEditDatasources;

class TnmqEditDsItem {
 public:
  using TAutoEvent = std::function<void(TnmqEditDsItem *sender, bool &autoFlag)>;
  using TNotifyEvent = std::function<void(TnmqEditDsItem *sender)>;

  TnmqEditDsItem(TnmqEditDatasources *collection, int index) : collection_(collection), index_(index) {}

  bool AutoSave = true;
  bool Enabled = true;
  QSet<int> Pages;  // page numbers 0 to 9
  TAutoEvent BeforeApplyUpdates, OnClose, OnDelete;
  TNotifyEvent AfterApplyUpdates, OnRefresh;
  // Null once the data source is freed.
  TnmqDatasource *DataSource() const { return guard_ ? dataSource_ : nullptr; }
  void SetDataSource(TnmqDatasource *source);
  QString Name() const { return name_; }
  // Raises EnmqException "<class>: Der Name '<name>' existiert bereits" when
  // another item has the name.
  void SetName(const QString &name);
  // The name, " - " and the data source's name (and " - " and its table
  // name); "nmqEditDsItem[<index>]" for an unnamed item without source.
  QString DisplayName() const;
  // The collection's path, "." and the name (the collection's path alone
  // for an empty name).
  QString NamePath() const;
  int Index() const { return index_; }

 private:
  friend class TnmqEditDatasources;
  TnmqEditDatasources *collection_;
  int index_;
  QString name_;
  TnmqDatasource *dataSource_ = nullptr;
  QPointer<QObject> guard_;
};

class TnmqEditDatasources {
 public:
  explicit TnmqEditDatasources(QString namePath = QString()) : namePath_(std::move(namePath)) {}
  // A new item named "EditDataSource" and its index (the index appended
  // again until the name is unique).
  TnmqEditDsItem *Add();
  int Count() const { return int(items_.size()); }
  TnmqEditDsItem *Items(int index) const { return items_.at(size_t(index)).get(); }
  bool NameTaken(const QString &name, const TnmqEditDsItem *except) const;
  QString NamePath() const { return namePath_; }
  // Replaces the items by copies of the other's (names, switches, sources).
  void Assign(const TnmqEditDatasources &other);

 private:
  QString namePath_;
  std::vector<std::unique_ptr<TnmqEditDsItem>> items_;
};
