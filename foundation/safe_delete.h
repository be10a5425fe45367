// Deleting safely: the check every file and folder delete makes first, and
// the removal of a folder tree that never follows a symbolic link.
//
// A delete first resolves its path (checkDeleteTarget): the folders on the
// way have their symbolic links resolved, the last name stays as given, so
// a link named there is itself what goes. It refuses the file system root,
// the user's home folder and every folder holding it, and any path of
// fewer than two levels. Only then does anything on disk change, and every
// change goes through the installed EntryDeleter.
#pragma once

#include <QString>

#include "platform/own_folder.h"  // EntryDeleter: every removal goes through it

// What a delete would act on.
struct DeleteTarget {
  // Absolute path: the parent folder resolved (symbolic links, ".", ".."),
  // then the last name as given; a last name "." or ".." is resolved too.
  // Blank when the folder of the target does not exist (nothing to delete).
  QString path;
  // Blank when the delete may go ahead; otherwise the German text that
  // says why not, for the message output.
  QString refusal;
};

// Resolves and checks the path ("\" counts as "/"; relative to the current
// folder). Touches nothing on disk but reads. A blank path is refused.
DeleteTarget checkDeleteTarget(const QString &path);

// Removes a checked target (the path of checkDeleteTarget, not refused):
// a file or symbolic link is removed itself; a folder with everything
// below it, where a symbolic link is removed and never followed. Goes on
// past entries it cannot remove. True when the target is gone; False when
// it did not exist or something stayed.
bool removeTree(const QString &target);
