// The data source and its links: forwarding a dataset's data events.
#include "platform/dataset/data_source.h"

#include "platform/dataset/dataset.h"

#include <algorithm>

// Unregistering here keeps the source's link list from holding a destroyed link.
TDataLink::~TDataLink() { SetDataSource(nullptr); }

// The same source is a no-op, so a link is never listed twice.
void TDataLink::SetDataSource(TDataSource *source) {
  if (source == source_) return;
  if (source_) {
    auto &links = source_->links_;
    links.erase(std::remove(links.begin(), links.end(), this), links.end());
  }
  source_ = source;
  if (source_) source_->links_.push_back(this);
}

TDataSource::TDataSource(QObject *owner) : QObject(owner) {}

// Links are detached by nulling their source_ directly, so none keeps a pointer to the destroyed
// source.
TDataSource::~TDataSource() {
  if (dataSet_) dataSet_->DetachDataSource(this);
  for (TDataLink *link : links_) link->source_ = nullptr;
}

// The two events let OnStateChange, OnDataChange and every link see the new dataset at once.
void TDataSource::SetDataSet(TDataSet *dataSet) {
  if (dataSet == dataSet_) return;
  if (dataSet_) dataSet_->DetachDataSource(this);
  dataSet_ = dataSet;
  if (dataSet_) dataSet_->AttachDataSource(this);
  DataEvent(deUpdateState, nullptr);
  DataEvent(deDataSetChange, nullptr);
}

TDataSetState TDataSource::State() const {
  return dataSet_ && enabled_ ? dataSet_->State() : dsInactive;
}

// OnStateChange fires only when the observed state really changes. Links always get
// deDataSetChange.
void TDataSource::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  const TDataSetState state = State();
  if (state != lastState_) {
    lastState_ = state;
    if (OnStateChange) OnStateChange(this);
  }
  for (TDataLink *link : std::vector<TDataLink *>(links_)) link->DataEvent(deDataSetChange, nullptr);
}

// A disabled source drops every event, links included. OnDataChange gets the field only for
// deFieldChange. Links are walked over a copy, so a link that detaches during its event does not
// break the loop.
void TDataSource::DataEvent(TDataEvent event, TField *field) {
  if (!enabled_) return;
  if (event == deUpdateState) {
    const TDataSetState state = State();
    if (state != lastState_) {
      lastState_ = state;
      if (OnStateChange) OnStateChange(this);
    }
  } else if (event == deFieldChange || event == deRecordChange || event == deDataSetChange ||
             event == deDataSetScroll || event == deLayoutChange) {
    if (OnDataChange) OnDataChange(this, event == deFieldChange ? field : nullptr);
  }
  for (TDataLink *link : std::vector<TDataLink *>(links_)) link->DataEvent(event, field);
}
