// The edit data sources' names.
#include "forms/edit_datasources.h"

#include "data/datasource.h"
#include "foundation/nmq_exceptions.h"

void TnmqEditDsItem::SetName(const QString &name) {
  // The check skips this item itself, so giving an item its own name again passes, and an item
  // with no collection takes any name. The throw comes before the assignment, so a rejected name
  // leaves the old one in place.
  if (collection_ && collection_->NameTaken(name, this))
    throw EnmqException(QStringLiteral("%1: Der Name '%2' existiert bereits").arg(QStringLiteral("TnmqEditDsItem"), name));
  name_ = name;
}

void TnmqEditDsItem::SetDataSource(TnmqDatasource *source) {
  dataSource_ = source;
  // guard_ is a QPointer, which turns null when the data source object is destroyed; DataSource()
  // tests it so that it never hands out the stale raw pointer.
  guard_ = source;
}

QString TnmqEditDsItem::DisplayName() const {
  if (TnmqDatasource *source = DataSource(); source && !source->objectName().isEmpty())
    return name_ + QStringLiteral(" - ") + source->objectName() + QStringLiteral(" - ") + source->GetTableName();
  if (name_.isEmpty()) return QStringLiteral("nmqEditDsItem[%1]").arg(index_);
  return name_;
}

QString TnmqEditDsItem::NamePath() const {
  const QString path = collection_ ? collection_->NamePath() : QString();
  return name_.isEmpty() ? path : path + QLatin1Char('.') + name_;
}

bool TnmqEditDatasources::NameTaken(const QString &name, const TnmqEditDsItem *except) const {
  for (const auto &item : items_)
    if (item.get() != except && item->name_ == name) return true;
  return false;
}

TnmqEditDsItem *TnmqEditDatasources::Add() {
  const int index = Count();
  items_.push_back(std::make_unique<TnmqEditDsItem>(this, index));
  QString name = QStringLiteral("EditDataSource") + QString::number(index);
  while (NameTaken(name, items_.back().get())) name += QString::number(index);
  // The name is set directly rather than through SetName, because the loop has already made it
  // unique.
  items_.back()->name_ = name;
  return items_.back().get();
}

void TnmqEditDatasources::Assign(const TnmqEditDatasources &other) {
  // Without this return, clear() would empty the source before the loop reads it.
  if (&other == this) return;
  // The items are owned through unique_ptr, so clearing frees the old items.
  items_.clear();
  for (const auto &item : other.items_) {
    TnmqEditDsItem *copy = Add();
    // The other's names overwrite the defaults that Add chose, without a uniqueness check. The
    // event handlers are not copied.
    copy->name_ = item->name_;
    copy->AutoSave = item->AutoSave;
    copy->Enabled = item->Enabled;
    copy->Pages = item->Pages;
    copy->SetDataSource(item->DataSource());
  }
}
