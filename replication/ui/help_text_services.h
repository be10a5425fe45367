// The engine's side of the help texts of the text editor: its transport
// definitions, the transport-replication dialog over a tree list and the
// blob loader, put into the editor's seam (forms/help_texts.h).
#pragma once

#include "replication/dialogs/transie_logic.h"

class TnmqDBTreeList;

// A tree list as the transport dialog walks it: all root nodes, the focused
// node with its sub-nodes, or the focused node alone, each with the tree's
// datasource on the node's row.
class TTreeListNodeWalker : public TTransieNodeWalker {
 public:
  explicit TTreeListNodeWalker(TnmqDBTreeList *tree) : tree_(tree) {}
  int walk(Scope scope, const std::function<bool()> &visit) override;

 private:
  TnmqDBTreeList *tree_;
};

// Installs the services; the program calls it once at start-up.
void installHelpTextServices();
