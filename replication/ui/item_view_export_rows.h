// A grid's or tree list's item view as the rows of the dataset export.
#pragma once

#include "replication/dialogs/export_ds_logic.h"

class QAbstractItemView;

// The view outlives the rows.
class TItemViewExportRows : public TExportRowsView {
 public:
  explicit TItemViewExportRows(QAbstractItemView *view) : view_(view) {}
  bool isTree() const override;
  int selectedCount() const override;
  void clearSelection() override;
  bool exportRows(const QString &fileName, const QString &format, bool allRows) override;

 private:
  QAbstractItemView *view_;
};
