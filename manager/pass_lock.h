// The lock that lets one pass run at a time per installation: a lock file
// beside the program ini, named like it with ".lock", held by the process
// whose pass runs. A lock left by a process that has ended is taken over.
#pragma once

#include <QString>
#include <memory>

#include "foundation/process_lock.h"

class QLockFile;

class TPassLock {
 public:
  // iniName: the program ini's name, found as programIniFile finds it.
  explicit TPassLock(const QString &iniName);
  ~TPassLock();
  TPassLock(const TPassLock &) = delete;
  TPassLock &operator=(const TPassLock &) = delete;

  // Takes the lock, or counts one more use when this process holds it.
  // False when another process holds it, the file an ended one left
  // cannot be removed, or the file cannot be written; RefusalText() then
  // says which.
  bool Acquire();
  // Gives back one use; the last one releases the lock. False, said on the
  // error channel, when its file could not be removed. The
  // next pass takes over a lock its ended holder left, where it can
  // remove the file.
  bool Release();
  bool Held() const { return depth_ > 0; }
  // The lock file of the program ini that the command line chooses.
  QString FileName() const;
  QString RefusalText() const;
  QString ReleaseFailureText() const;

 private:
  bool release();

  QString iniName_;
  std::unique_ptr<QLockFile> lock_;
  int depth_ = 0;
  LockRefusal refusal_ = LockRefusal::None;
  int systemError_ = 0;  // of the last failed take or release
};
