// Folders the program writes into or deletes in because a setting or a
// peer names them: a participant's input and output folders, the folders
// the program makes below them, the user's folders. Whoever may make an
// entry in such a folder could put a symbolic link there in place of a
// folder or a file. So a folder is opened once, a link in its place is
// refused, and what is done in it afterwards goes through the open folder
// (openat, unlinkat, renameat), never through its path again. A link in
// place of a file is never opened: it is listed apart, and a removal
// removes the link itself.
//
// The folders on the way to a named folder are followed as they are (an
// installation may keep its folders behind a link); the named folder and
// every level below it must be folders themselves.
//
// Routines that only take paths reach an open folder through HeldPath, a
// name of the folder itself rather than of the place where it was found.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <sys/types.h>

#include "platform/file_descriptor.h"

// The step that removes one entry. Every removal of the safe deletes and
// of TOwnFolder goes through the installed deleter; tests install one that
// refuses to act outside their own folder.
class EntryDeleter {
 public:
  virtual ~EntryDeleter() = default;
  // Removes the entry name of the open folder folderFd (AT_FDCWD: name is
  // a whole path), as unlinkat does: a folder (which must be empty) with
  // isFolder, otherwise a file or a symbolic link itself. Answers 0, or -1
  // with errno set.
  virtual int remove(int folderFd, const char *name, bool isFolder) const = 0;
};

// The deleter in use: the operating system's unless a test installed one.
const EntryDeleter &entryDeleter();
// Installs a deleter (nullptr: the operating system's again) and answers
// the one it replaces. The caller keeps it alive while it is installed.
const EntryDeleter *installEntryDeleter(const EntryDeleter *deleter);

// The kind of the entry name of the open folder folderFd (S_IFREG,
// S_IFDIR, S_IFLNK ...; AT_FDCWD: name is a whole path), a link not
// followed; 0 when there is none (errno says why).
mode_t entryKind(int folderFd, const QByteArray &name);
// Opens the folder name of the open folder folderFd; a symbolic link or
// anything else in its place gives an invalid descriptor (errno set).
TFileDescriptor openSubFolder(int folderFd, const QByteArray &name);

// What Open makes of a missing folder.
enum class TFolderMake { None, Last, All };  // nothing; the folder; it and its parents

// Why a folder is not open.
enum class TFolderFault { None, Missing, NotMade, Link, NotAFolder, NotPrivate, Unreadable };

class TOwnFolder {
 public:
  // Opens the folder path names ("\" counts as "/"; relative to the current
  // folder). A missing folder is made as make says, the folder itself
  // with mode (less the umask). False, with Fault and Refusal, when it is
  // missing or cannot be made, is a symbolic link or no folder, or cannot
  // be opened. Closes what was open before.
  bool Open(const QString &path, TFolderMake make = TFolderMake::None, mode_t mode = 0777);
  // Opens the folder name (one level) inside the open folder parent the
  // same way; with make, a missing one is made with mode.
  bool OpenSub(const TOwnFolder &parent, const QString &name, bool make, mode_t mode = 0777);
  // Closes the open folder with the fault NotPrivate unless it belongs to
  // the user the program runs as and neither group nor others have any
  // right on it. Answers whether it is still open.
  bool RequirePrivate();
  // Takes from group and others the right to make, rename or remove
  // entries in the open folder, so that no one else can put a link or a
  // file there; closes it with the fault NotPrivate when it belongs to
  // another user or its rights cannot be changed. Answers whether it is
  // still open.
  bool RequireOwn();

  bool IsOpen() const { return fd_.valid(); }
  int Descriptor() const { return fd_.get(); }
  // The folder's path with a trailing "/", as named: for messages and for
  // routines that take paths.
  const QString &Path() const { return path_; }
  // A path of the open folder itself, with a trailing "/", for routines
  // that only take paths: it stays this folder whatever becomes of the
  // name it was opened by ("/proc/self/fd/<n>/"). Only for the program's
  // own reads and writes; messages and stored texts name Path(). Empty
  // while no folder is open.
  QString HeldPath() const;
  // The text with every HeldPath in it named by Path(): what a routine
  // that was given HeldPath answers, as a message or stored text shows it.
  QString Shown(QString text) const;
  TFolderFault Fault() const { return fault_; }
  // The system's error number (errno) of the step that failed while the
  // folder is not open; 0 while it is.
  int SystemError() const { return error_; }
  // The German text that names the folder and says why it is not open;
  // empty while it is.
  const QString &Refusal() const { return refusal_; }

  // The regular files whose names match the wildcard mask ("*": all),
  // hidden ones too, sorted without regard to case. Matching entries that
  // are symbolic links go to links when given; folders and other entries
  // are left out.
  QStringList Files(const QString &mask, QStringList *links = nullptr) const;
  // The names of the folders in it (links to folders left out), sorted
  // without regard to case.
  QStringList Folders() const;
  // Whether the entry name is a regular file (a link to one is not).
  bool HoldsFile(const QString &name) const;
  // Whether the folder holds an entry name of any kind, a link included.
  bool Holds(const QString &name) const;
  // Whether the entry name is the very file that file is open on (the
  // same device and inode), a link not followed.
  bool HoldsOpenFile(const QString &name, const TFileDescriptor &file) const;
  // Makes the regular file name for writing, with mode (less the umask).
  // Nothing of that name may be there, a link included. An invalid
  // descriptor, with errno set, when it cannot be made.
  TFileDescriptor CreateFile(const QString &name, mode_t mode = 0600) const;
  // Opens the regular file name for reading; a link in its place is not
  // followed (an invalid descriptor, errno ELOOP).
  TFileDescriptor ReadFile(const QString &name) const;
  // Opens the regular file name (as ReadFile) and locks it for this
  // process (flock, exclusive) for as long as the answer stays open,
  // without waiting: an invalid descriptor with errno EWOULDBLOCK while
  // another holds the lock. The lock goes with the file's renames; the
  // caller checks with HoldsOpenFile that the name still leads to it.
  TFileDescriptor LockFile(const QString &name) const;
  // LockFile, and the name still leads to the locked file: one renamed or
  // removed before the lock was had gives an invalid descriptor with errno
  // ENOENT. EWOULDBLOCK or ENOENT: the file is another live run's, or
  // gone; any other errno: it cannot be locked.
  TFileDescriptor LockEntry(const QString &name) const;
  // Removes the entry name unless it is a folder; a link goes itself. True
  // when this call removed it; otherwise errno says why (ENOENT when it was
  // not there, so a caller that expects its own file learns that it went).
  bool RemoveFile(const QString &name) const;
  // Removes the empty folder name (a link in its place is not followed).
  // True when it is gone, also when it was not there; otherwise errno says
  // why (ENOTEMPTY while it holds an entry).
  bool RemoveFolder(const QString &name) const;
  // Removes every entry but the folders; True when all went (also an
  // entry that went meanwhile).
  bool RemoveFiles() const;
  // Moves the regular file name into the open folder target under the
  // same name, replacing an entry of that name there, in one step. False
  // with errno when name is no regular file (ELOOP for a link) or cannot
  // be renamed (EXDEV: another file system).
  bool MoveFile(const QString &name, const TOwnFolder &target) const;
  // MoveFile to the name newName in target (which may be this folder).
  bool RenameFile(const QString &name, const TOwnFolder &target, const QString &newName) const;
  // RenameFile that never replaces: False with EEXIST when target holds an
  // entry newName, a link or a folder included.
  bool RenameFileNoReplace(const QString &name, const TOwnFolder &target, const QString &newName) const;
  // The open folder's identity on the file system ("device:inode"): the
  // same while the folder lives, whatever its name; another folder put in
  // its place has another. Empty while no folder is open.
  QString Identity() const;
  // Whether path ("\\" counts as "/"; links on the way and in its place
  // followed) names this very folder: the same device and inode.
  bool IsFolder(const QString &path) const;

 private:
  bool openAt(int parentFd, const QByteArray &name);
  // Whether name is a regular file that can be renamed into target; sets
  // errno when not.
  bool renameIfFree(const QByteArray &entry, const TOwnFolder &target, const QByteArray &renamed) const;
  bool renamable(const QByteArray &name, const TOwnFolder &target) const;
  bool fail(TFolderFault fault);

  TFileDescriptor fd_;
  QString path_;
  TFolderFault fault_ = TFolderFault::Missing;
  int error_ = 0;
  QString refusal_;
};
