// The tree list's search in the focused column.
#include <QTreeView>
#include <algorithm>

#include "controls/db_tree_list.h"
#include "controls/tree_view.h"
#include "platform/input_query.h"
#include "controls/tree_forest.h"
#include "controls/tree_models.h"
#include "foundation/message_output.h"

namespace {

QString notFound(const QString &word) { return QLatin1Char('\'') + word + QStringLiteral("' wurde nicht gefunden."); }

}  // namespace

void TnmqDBTreeList::Search() {
  const int column = std::max(0, view_->currentIndex().column());
  // A column past the known fields ends the search without a message.
  if (column >= fields_.size()) return;
  searchColumn_ = column;
  QString input = searchInput_;
  // Cancelling keeps the old search word, though the search column has already changed.
  if (!InputQuery(QStringLiteral("Suche in ") + captions_[column], QStringLiteral("Suchwort ( #* möglich):"), input)) return;
  searchInput_ = input;
  const int node = FocusedNode();
  // Starting on the first of its siblings counts as searching from the beginning, so a miss then
  // reports without offering a restart.
  searchFromFirst_ = node >= 0 && model_->Forest().SiblingIndex(node) == 0;
  FindNextMatch();
}

void TnmqDBTreeList::SearchNext() {
  // The dialog reopens when the focus has moved to another column or the parsed word is blank.
  if (view_->currentIndex().column() != searchColumn_ || parseTreeSearchWord(searchInput_).word.trimmed().isEmpty())
    Search();
  else
    FindNextMatch();
}

// The first matching node of order from index from on, -1 for none.
int TnmqDBTreeList::MatchFrom(const std::vector<int> &order, size_t from) const {
  const TnmqTreeSearchWord word = parseTreeSearchWord(searchInput_);
  for (size_t i = from; i < order.size(); ++i)
    if (treeSearchMatches(word, model_->IndexOf(order[i], searchColumn_).data(Qt::DisplayRole).toString()))
      return order[i];
  return -1;
}

void TnmqDBTreeList::FocusMatch(int node) {
  SetFocusedNode(node);  // opens the parents
  view_->selectionModel()->setCurrentIndex(model_->IndexOf(node, searchColumn_),
                                           QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void TnmqDBTreeList::FindNextMatch() {
  const int focused = FocusedNode();
  if (focused < 0 || searchColumn_ < 0) return;
  const std::vector<int> order = model_->Forest().DepthFirst();
  const size_t at = size_t(std::find(order.begin(), order.end(), focused) - order.begin());
  // The search starts after the focused node, unlike the typed search, which starts on it.
  int match = MatchFrom(order, at + 1);
  if (match >= 0) return FocusMatch(match);
  const QString word = parseTreeSearchWord(searchInput_).word;
  if (searchFromFirst_) {
    showInfo(notFound(word));
    return;
  }
  // The flag is set before the question, so after a restart or a declined one, the next miss only
  // reports.
  searchFromFirst_ = true;
  if (!askYesNo(notFound(word) + QStringLiteral(" Wollen Sie die Suche vom Anfang erneut beginnen?"))) return;
  // The restart scans the whole order from 0, which includes the focused node.
  match = MatchFrom(order, 0);
  if (match < 0) {
    showInfo(notFound(word));
    return;
  }
  FocusMatch(match);
  view_->scrollTo(model_->IndexOf(match, searchColumn_), QAbstractItemView::PositionAtTop);
}
