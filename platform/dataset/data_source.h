// TDataSource: the link between a dataset and what shows or watches it.
// It forwards the dataset's data events to its OnDataChange and
// OnStateChange handlers and to the data links attached to it.
#pragma once

#include <QObject>
#include <functional>
#include <vector>

#include "platform/dataset/dataset_types.h"

class TDataSet;
class TDataSource;
class TField;

using TDataChangeEvent = std::function<void(TDataSource *sender, TField *field)>;
using TDataSourceNotifyEvent = std::function<void(TDataSource *sender)>;

// Something that follows a data source (a model of a grid, an edit):
// DataEvent is called for each event while the source is enabled.
class TDataLink {
 public:
  virtual ~TDataLink();
  TDataSource *DataSource() const { return source_; }
  // Attaches to source (detaching from the previous one); nullptr detaches.
  void SetDataSource(TDataSource *source);
  virtual void DataEvent(TDataEvent event, TField *field) = 0;

 private:
  friend class TDataSource;
  TDataSource *source_ = nullptr;
};

class TDataSource : public QObject {
  Q_OBJECT

 public:
  explicit TDataSource(QObject *owner = nullptr);
  ~TDataSource() override;

  TDataSet *DataSet() const { return dataSet_; }
  // Attaches to the dataset (nullptr detaches); an attached dataset that is
  // destroyed detaches itself.
  virtual void SetDataSet(TDataSet *dataSet);
  // The dataset's state; dsInactive without a dataset or while disabled.
  TDataSetState State() const;
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool AutoEdit() const { return autoEdit_; }
  void SetAutoEdit(bool on) { autoEdit_ = on; }

  // Called on every field change (field set), record change, scroll and
  // data-set change (field nullptr).
  TDataChangeEvent OnDataChange;
  // Called when the dataset's state changes.
  TDataSourceNotifyEvent OnStateChange;

 protected:
  // Receives the dataset's events; runs the handlers and the links.
  virtual void DataEvent(TDataEvent event, TField *field);

 private:
  friend class TDataSet;
  friend class TDataLink;

  TDataSet *dataSet_ = nullptr;
  bool enabled_ = true;
  bool autoEdit_ = true;
  TDataSetState lastState_ = dsInactive;
  std::vector<TDataLink *> links_;
};
