// The forms and dialogs that scripts/screenshots renders: each registers a
// name and a builder that makes the window ready to be drawn (filled from
// the demonstration connection it is given). Later parts of the framework
// add theirs to the list.
#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <memory>

class QWidget;
class TnmqContextStorer;
class TnmqCustomConnection;
class TnmqODACConnection;

struct TScreenshotEntry {
  QString name;  // file name without ".png"
  // Builds the window (the caller frees it); connection holds the
  // demonstration table KVD_DEMO.
  std::function<QWidget *(TnmqCustomConnection *connection)> build;
};

// Adds the entry; a name registered before keeps its first entry.
void registerScreenshot(const TScreenshotEntry &entry);
const QList<TScreenshotEntry> &registeredScreenshots();

// The demonstration database: an embedded database in memory with the
// table KVD_DEMO (screenshotDemoSchema), over a connection file written
// into folder; null when it cannot be made.
std::unique_ptr<TnmqODACConnection> screenshotDemoConnection(const QString &folder);

// What one window is built and drawn in: a global context of its own on a
// storer of its own, its global parameters registered anew; at the end the
// context and the default connection that the window left are taken down.
// So no window depends on those built before it (the manager's window, for
// one, frees the context it works on). The window must be freed first.
class TScreenshotScope {
 public:
  TScreenshotScope();
  ~TScreenshotScope();
  TScreenshotScope(const TScreenshotScope &) = delete;
  TScreenshotScope &operator=(const TScreenshotScope &) = delete;

 private:
  std::unique_ptr<TnmqContextStorer> storer_;
};
// Registers the framework's own: a data form over KVD_DEMO and the
// standard dialog.
void registerFrameworkScreenshots();
// The memo dialog and the text editor (memo_screenshots.cpp).
void registerMemoScreenshots();
// The text editor browsing help texts (help_text_screenshots.cpp).
void registerHelpTextScreenshots();
// The framework grid, plain and grouped with summaries.
void registerGridScreenshots();
// The framework tree list with its tool panel.
void registerTreeScreenshots();
// A window (owning its datasource) with a grid over KVD_DEMO_GRID in its
// layout, loaded.
class TnmqDBGrid;
TnmqDBGrid *screenshotDemoGrid(TnmqCustomConnection *connection, QWidget *&window);
// A grid and a tree list, each with its filter grid.
void registerFilterGridScreenshots();
// The selection dialog (grid, tree, multi-select) and an input dialog with
// lookup, department and file chooser edits (match_dialog_screenshots.cpp).
void registerLookupScreenshots();
// A form with lookup edits (match_edit_screenshots.cpp).
void registerMatchEditScreenshots();
// An attribute tree with a cell of each editor kind.
void registerAttributeTreeScreenshots();
// The filter dialog, the date-range dialog and the edit frames.
void registerFilterScreenshots();
// The login dialog and the new-password dialog (login_screenshots.cpp).
void registerLoginScreenshots();
// The information dialog (info_dialog_screenshots.cpp).
void registerInfoScreenshots();
// The demonstration table the builders read.
QString screenshotDemoSchema();
// A datasource of that name owned by window over a client dataset of its
// own, the standard field parameters off.
class TnmqDatasource;
TnmqDatasource *demoDatasource(QWidget *window, const QString &name);
