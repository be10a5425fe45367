// The tree list's look, column widths, printing and diagnostics.
#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QTreeView>

#include "controls/db_tree_list.h"
#include "controls/print_html.h"
#include "controls/tree_forest.h"
#include "controls/tree_models.h"
#include "controls/tree_view.h"
#include "data/datasource.h"
#include "foundation/dataset_lookups.h"
#include "foundation/message_output.h"
#include "platform/dataset/dataset.h"
#include "platform/exceptions.h"

namespace {

void fitColumn(QTreeView *view, int index) {
  // Out-of-range indexes throw, and both callers catch the exception and report it.
  if (index < 0 || index >= view->header()->count())
    throw Exception(QStringLiteral("List index out of bounds (%1)").arg(index));
  view->resizeColumnToContents(index);
  // After fitting to the contents, the section is widened to at least its size hint, so a caption
  // wider than the cells is not cut off.
  view->header()->resizeSection(index, std::max(view->header()->sectionSize(index), view->header()->sectionSizeHint(index)));
}

}  // namespace

int TnmqDBTreeList::CalcOptWidthColumn(int index) {
  try {
    // Answers 0 on success and -1 after the exception has been reported.
    fitColumn(view_, index);
    return 0;
  } catch (const Exception &e) {
    ReportException(e, this, QStringLiteral("TnmqDBTreeList.CalcOptWidthColumn (%1)").arg(index));
    return -1;
  }
}

int TnmqDBTreeList::CalcOptWidthAllColumns() {
  try {
    // The option that applyTreeOptions maps onto ColumnAutoWidth is removed through the setter
    // before the columns are fitted.
    SetnmqTreeOptions(options_ - TNmqGridOptions{nmqFitColumnsInGridActive});
    // An exception at one column stops the loop; the columns before it stay fitted.
    for (int i = 0; i < view_->header()->count(); ++i) fitColumn(view_, i);
    return 0;
  } catch (const Exception &e) {
    ReportException(e, this, QStringLiteral("TnmqDBTreeList.CalcOptWidthAllColumns"));
    return -1;
  }
}

QString TnmqDBTreeList::PrintHtml() const {
  const QHeaderView *header = view_->header();
  std::vector<int> columns;
  QStringList captions;
  // Columns follow their visual order, so the print matches the header as the user has arranged
  // it; hidden sections are skipped, and a missing caption becomes an empty string.
  for (int visual = 0; visual < header->count(); ++visual) {
    const int logical = header->logicalIndex(visual);
    if (header->isSectionHidden(logical)) continue;
    columns.push_back(logical);
    captions << captions_.value(logical);
  }
  const TnmqTreeForest &forest = model_->Forest();
  QString rows;
  // Rows come in depth-first order, each with its node's depth passed to printRowHtml.
  for (int node : forest.DepthFirst()) {
    QStringList cells;
    for (int c : columns) cells << model_->IndexOf(node, c).data(Qt::DisplayRole).toString();
    rows += printRowHtml(cells, forest.Depth(node));
  }
  return printDocumentHtml(PrintTitle, captions, rows);
}

void TnmqDBTreeList::Print() {
  PreparePrinter();
  printHtmlDocument(this, PrintTitle, PrintHtml(), [this](QPrinter &printer) {
    bool done = false;
    if (OnBeforePrint) OnBeforePrint(this, &printer, done);
    // Setting done in OnBeforePrint makes the callback answer false.
    return !done;
  });
}

// A flat tree gets a plain box frame; otherwise a styled panel.
void TnmqDBTreeList::SetFlat(bool flat) { view_->setFrameShape(flat ? QFrame::Box : QFrame::StyledPanel); }

bool TnmqDBTreeList::IsVScrollBarVisible() const { return view_->verticalScrollBar()->isVisible(); }

void TnmqDBTreeList::ShowInternalConfig() {
  // An editor class is logged only while the view is editing and the focus widget lies inside it.
  if (view_->IsEditing())
    if (const QWidget *editor = QApplication::focusWidget(); editor && view_->isAncestorOf(editor))
      LogDebugLine(QStringLiteral("inplace-Editor : ") + QString::fromLatin1(editor->metaObject()->className()), this);
  const QString crlf = QStringLiteral("\r\n");
  QString text = QStringLiteral("Name     : ") + objectName() + crlf + QStringLiteral("KeyField : ") + keyField_ + crlf +
                 QStringLiteral("Modus    : ") + GridModusName(modus_) + crlf + QStringLiteral("Default-Optionen : ") + crlf;
  // The current record's key and parent values appear only with an active datasource and at least
  // one root node.
  if (isDataSourceActive(datasource_) && !model_->Forest().Roots().empty())
    text += datasource_->asString(keyField_) + QStringLiteral(" / ") + datasource_->asString(parentField_) + QLatin1Char(' ');
  else
    text += QStringLiteral("DataSource nicht aktiv / keine Daten vorhanden");
  showInfo(text + crlf);
}
