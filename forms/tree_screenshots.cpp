// The framework tree list in the screenshots: a small hierarchy in an
// in-memory table, shown with its tool panel.
#include <QTreeView>

#include "controls/db_tree_list.h"
#include "data/client_dataset.h"
#include "data/datasource.h"
#include "forms/screenshot_registry.h"
#include "platform/ui/control_align.h"
#include "platform/image_list.h"

namespace {

// sid is the row key, owner the key of the parent row (-1 for a top-level row), pos the place
// among siblings and img the image index; code and name fill TV_CODE and BEZ.
struct DemoNode {
  int sid, owner, pos, img;
  const char *code, *name;
};

// Rows of the demonstration tree: key, parent, position, image, code, name.
const DemoNode kNodes[] = {{1, -1, 0, 0, "01", "Stammdaten"},   {2, 1, 0, 1, "0101", "Kunden"},
                           {3, 1, 1, 1, "0102", "Artikel"},     {4, -1, 1, 0, "02", "Replikation"},
                           {5, 4, 0, 1, "0201", "Teilnehmer"},  {6, 4, 1, 1, "0202", "Definitionen"},
                           {7, -1, 2, 1, "03", "Protokoll"}};

// The field definitions must be set before CreateMemDataSet builds the table, and the table must
// exist before rows are appended through the datasource. Each node becomes one posted row, so the
// table ends with seven rows. first() puts the cursor back on the first row.
void fillDemoTree(TnmqDatasource *ds, TnmqClientDataSet *cds) {
  ClearFieldDefs(cds);
  AddFieldDef(cds, ftInteger, QStringLiteral("SID"), 0);
  AddFieldDef(cds, ftInteger, QStringLiteral("TV_OWN"), 0);
  AddFieldDef(cds, ftInteger, QStringLiteral("TV_POS"), 0);
  AddFieldDef(cds, ftInteger, QStringLiteral("TV_IMG"), 0);
  AddFieldDef(cds, ftString, QStringLiteral("TV_CODE"), 20);
  AddFieldDef(cds, ftString, QStringLiteral("BEZ"), 40);
  CreateMemDataSet(cds);
  for (const DemoNode &node : kNodes) {
    ds->append();
    ds->asInteger(QStringLiteral("SID"), node.sid);
    ds->asInteger(QStringLiteral("TV_OWN"), node.owner);
    ds->asInteger(QStringLiteral("TV_POS"), node.pos);
    ds->asInteger(QStringLiteral("TV_IMG"), node.img);
    ds->asString(QStringLiteral("TV_CODE"), QString::fromLatin1(node.code));
    ds->asString(QStringLiteral("BEZ"), QString::fromLatin1(node.name));
    ds->post();
  }
  ds->first();
}

QWidget *treeWithToolPanel(TnmqCustomConnection *) {
  auto *window = new QWidget;
  window->setObjectName(QStringLiteral("frmTreeDemo"));
  window->resize(420, 260);
  TnmqDatasource *ds = demoDatasource(window, QStringLiteral("dsTreeDemo"));
  // This relies on the dataset behind the demo datasource being a TnmqClientDataSet, because the
  // cast is not checked.
  fillDemoTree(ds, static_cast<TnmqClientDataSet *>(ds->DataSet()));
  auto *tree = new TnmqDBTreeList(window);
  tree->setObjectName(QStringLiteral("tvDemo"));
  tree->nmqToolbarOptions = {nmqToolbarEnabled, nmqToolbarNew, nmqToolbarEdit, nmqToolbarDelete};
  tree->SetImageList(sharedSmallImages());
  setAlign(tree, alClient);
  // The two columns read BEZ and TV_CODE, the string fields defined in fillDemoTree.
  tree->AddColumn(QStringLiteral("BEZ"), QStringLiteral("Bezeichnung"));
  tree->AddColumn(QStringLiteral("TV_CODE"), QStringLiteral("Code"));
  tree->SetDatasource(ds);
  tree->Loaded();
  // Expanding shows the two children under key 1 and the two under key 4. Key 7 has no children.
  tree->View()->expandAll();
  tree->View()->setColumnWidth(0, 200);
  tree->GotoFirst();
  return window;
}

}  // namespace

// The screenshot named db_tree_list is produced by treeWithToolPanel.
void registerTreeScreenshots() { registerScreenshot({QStringLiteral("db_tree_list"), treeWithToolPanel}); }
