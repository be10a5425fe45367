// What the foundation and the data layer need of the controls subsystem,
// as seams that the controls fill in: the action-list update switch and the
// memo dialogs that show a long text or a failed SQL statement.
#pragma once

#include <QString>
#include <functional>

// Whether action lists run the standard update of their actions (set at
// start-up from the application ini; off by default).
bool UseActionListUpdateAction();
void setUseActionListUpdateAction(bool on);

// The memo dialogs, routed to the implementation the controls install.
// Until one is installed: ShowMemoDlg shows the text in an information box
// of the message output; ShowMemoDlgSQLError answers False (no retry).
using ShowMemoDlgProc = std::function<void(const QString &caption, const QString &text, bool wordWrap)>;
using ShowMemoDlgSQLErrorProc =
    std::function<bool(const QString &caption, QString &statement, bool retry, const QString &position)>;
void setMemoDialogs(ShowMemoDlgProc memo, ShowMemoDlgSQLErrorProc sqlError);
// Whether both memo dialogs are installed.
bool memoDialogsInstalled();

void ShowMemoDlg(const QString &caption, const QString &text, bool wordWrap);
bool ShowMemoDlgSQLError(const QString &caption, QString &statement, bool retry, const QString &position);
