// The help-text services of the engine and the tree-list walker of the
// transport dialog.
#include "replication/ui/help_text_services.h"

#include "controls/db_tree_list.h"
#include "forms/help_texts.h"
#include "replication/dialogs/file_utils.h"
#include "replication/trees/trans_replica.h"
#include "replication/ui/export_dialogs.h"

// The scope is turned into the two flags of ExecForAll: AllRoots sets both, FocusedOnly clears
// both, and the remaining scope sets only the second. The return value is the number of nodes the
// walk reached.
int TTreeListNodeWalker::walk(Scope scope, const std::function<bool()> &visit) {
  int visited = 0;
  tree_->ExecForAll(scope == AllRoots, scope != FocusedOnly,
                    [&](TnmqDatasource *, int, const Variant &, const Variant &, bool &stop) {
                      // A node is counted before visit runs, so the node whose visit returns false
                      // is counted too.
                      ++visited;
                      // A false answer from visit sets stop, which ends the walk at this node.
                      stop = !visit();
                    });
  return visited;
}

void installHelpTextServices() {
  THelpTextServices services;
  // Only the table varies; every other argument of GetTransReplicaDefinition is fixed as empty or
  // false.
  services.transportDefinition = [](const QString &table) {
    return GetTransReplicaDefinition(table, QString(), false, false, QString());
  };
  services.transportDialog = [](QWidget *form, TnmqCustomConnection *connection, TnmqDBTreeList *tree,
                                TnmqDatasource *datasource, const QString &section, const QString &baseFileName,
                                const QString &definition) {
    // The walker is local to this call, and the dialog receives only its address, so nothing may
    // hold it after ShowTransieDialog returns.
    TTreeListNodeWalker walker(tree);
    return ShowTransieDialog(form, connection, &walker, datasource, section, baseFileName, definition, false);
  };
  services.loadBlob = [](TnmqDatasource *datasource, const QString &blobField, const QString &fileName) {
    return loadBlobFromFile(datasource, blobField, fileName, false);
  };
  // None of the lambdas capture anything, so the installed services keep no state from this
  // function.
  setHelpTextServices(std::move(services));
}
