// A library preloaded into a program under test (LD_PRELOAD) that makes one
// chosen system call fail, as a full disk, a failing device or a refused
// right would, so a test sees what the program does with the failure:
//   NMQ_FAIL_CALL   write, pwrite, fsync, fdatasync, rename, link, open,
//                   mkdir, unlink, ftruncate or close
//   NMQ_FAIL_PATH   a part the call's path (or its descriptor's) must hold
//   NMQ_FAIL_HIT    which matching call fails, from 1; 0 fails every one
//   NMQ_FAIL_ERRNO  ENOSPC (the default), EIO or EACCES
//   NMQ_FAIL_TRACE  a file to which each matching call appends "call path"
// Without NMQ_FAIL_CALL every call passes straight through.
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

#include <atomic>

namespace {

// Read once from the child's environment. A null call lets every call through, and the empty
// default pathPart matches every path, since strstr finds an empty text anywhere.
struct Settings {
  const char *call = nullptr;
  const char *pathPart = "";
  long hit = 1;
  int error = ENOSPC;
  const char *trace = nullptr;
};

const Settings &settings() {
  // The function-local static is built on first use and then kept, so later changes to the
  // environment have no effect.
  static const Settings s = [] {
    Settings r;
    r.call = getenv("NMQ_FAIL_CALL");
    if (const char *p = getenv("NMQ_FAIL_PATH")) r.pathPart = p;
    // strtol reads text without digits as 0, which fails every match; NMQ_FAIL_HIT=3 fails only
    // the third.
    if (const char *h = getenv("NMQ_FAIL_HIT")) r.hit = strtol(h, nullptr, 10);
    if (const char *e = getenv("NMQ_FAIL_ERRNO")) {
      // Any other name keeps ENOSPC.
      if (strcmp(e, "EIO") == 0) r.error = EIO;
      else if (strcmp(e, "EACCES") == 0) r.error = EACCES;
    }
    r.trace = getenv("NMQ_FAIL_TRACE");
    return r;
  }();
  return s;
}

// Counts the matching calls of every thread; it is atomic so two threads never get the same
// number.
std::atomic<long> matches{0};
thread_local bool inside = false;  // the trace's own calls pass through

// RTLD_NEXT finds the next definition after this library, the one each wrapper forwards to.
template <typename F>
F real(const char *name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

// Reads the descriptor's /proc/self/fd link. readlink writes no terminator, so at most size - 1
// bytes are read and the 0 is added; an unknown descriptor gives false.
bool descriptorPath(int fd, char *out, size_t size) {
  char link[64];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  static auto realReadlink = real<ssize_t (*)(const char *, char *, size_t)>("readlink");
  const ssize_t n = realReadlink(link, out, size - 1);
  if (n < 0) return false;
  out[n] = '\0';
  return true;
}

// Opens, writes and closes the trace for each line through the real functions, so the trace's own
// calls never reach the wrappers. O_APPEND puts each line at the end even when several processes
// trace to one file.
void appendTrace(const char *call, const char *path) {
  const Settings &s = settings();
  if (!s.trace) return;
  static auto realOpen = real<int (*)(const char *, int, ...)>("open");
  static auto realWrite = real<ssize_t (*)(int, const void *, size_t)>("write");
  static auto realClose = real<int (*)(int)>("close");
  const int fd = realOpen(s.trace, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0) return;
  char line[4200];
  const int n = snprintf(line, sizeof line, "%s %s\n", call, path);
  // snprintf returns the full length even when it cut the line, so the count is capped to the 4199
  // bytes the buffer holds.
  if (n > 0) (void)!realWrite(fd, line, static_cast<size_t>(n) < sizeof line ? n : sizeof line - 1);
  realClose(fd);
}

// True when this call is the one to fail; errno is then set.
bool failsPath(const char *call, const char *path) {
  const Settings &s = settings();
  // A call is skipped unless its name matches, no trace is under way in this thread, and its path
  // is given and holds pathPart.
  if (!s.call || inside || strcmp(s.call, call) != 0 || !path || !strstr(path, s.pathPart)) return false;
  inside = true;
  // errno is kept across the trace, so a passing call still sees the errno its caller left.
  const int saved = errno;
  appendTrace(call, path);
  errno = saved;
  inside = false;
  // Every match is counted and traced, failed or not. With hit 2, the first matching call passes
  // as 1, the second fails and the third passes.
  const long n = ++matches;
  if (s.hit != 0 && n != s.hit) return false;
  errno = s.error;
  return true;
}

bool failsFd(const char *call, int fd) {
  const Settings &s = settings();
  // The name is checked first, so calls of other kinds never pay for the /proc lookup.
  if (!s.call || inside || strcmp(s.call, call) != 0) return false;
  char path[4096];
  inside = true;
  const int saved = errno;
  // readlink can change errno, so it is restored; a descriptor whose path cannot be read never
  // fails.
  const bool known = descriptorPath(fd, path, sizeof path);
  errno = saved;
  inside = false;
  return known && failsPath(call, path);
}

mode_t modeOf(int flags, va_list args) {
  // The mode is passed only with O_CREAT or O_TMPFILE, so only then may it be read; as a variadic
  // argument it arrives promoted to int.
  return (flags & (O_CREAT | __O_TMPFILE)) ? static_cast<mode_t>(va_arg(args, int)) : 0;
}

}  // namespace

extern "C" {

ssize_t write(int fd, const void *buf, size_t n) {
  static auto next = real<ssize_t (*)(int, const void *, size_t)>("write");
  // A failed call returns before the real one, so nothing reaches the file.
  if (failsFd("write", fd)) return -1;
  return next(fd, buf, n);
}

// writev, pwrite64 and ftruncate64 count under the names write, pwrite and ftruncate, sharing
// their match counts.
ssize_t writev(int fd, const struct iovec *iov, int count) {
  static auto next = real<ssize_t (*)(int, const struct iovec *, int)>("writev");
  if (failsFd("write", fd)) return -1;
  return next(fd, iov, count);
}

ssize_t pwrite(int fd, const void *buf, size_t n, off_t at) {
  static auto next = real<ssize_t (*)(int, const void *, size_t, off_t)>("pwrite");
  if (failsFd("pwrite", fd)) return -1;
  return next(fd, buf, n, at);
}

ssize_t pwrite64(int fd, const void *buf, size_t n, off64_t at) {
  static auto next = real<ssize_t (*)(int, const void *, size_t, off64_t)>("pwrite64");
  if (failsFd("pwrite", fd)) return -1;
  return next(fd, buf, n, at);
}

int fsync(int fd) {
  static auto next = real<int (*)(int)>("fsync");
  if (failsFd("fsync", fd)) return -1;
  return next(fd);
}

int fdatasync(int fd) {
  static auto next = real<int (*)(int)>("fdatasync");
  if (failsFd("fdatasync", fd)) return -1;
  return next(fd);
}

int ftruncate(int fd, off_t length) {
  static auto next = real<int (*)(int, off_t)>("ftruncate");
  if (failsFd("ftruncate", fd)) return -1;
  return next(fd, length);
}

int ftruncate64(int fd, off64_t length) {
  static auto next = real<int (*)(int, off64_t)>("ftruncate64");
  if (failsFd("ftruncate", fd)) return -1;
  return next(fd, length);
}

int close(int fd) {
  static auto next = real<int (*)(int)>("close");
  if (failsFd("close", fd)) {
    next(fd);  // the descriptor is gone whatever close answers
    // The real close may set errno, so the chosen error is set after it.
    errno = settings().error;
    return -1;
  }
  return next(fd);
}

int rename(const char *from, const char *to) {
  static auto next = real<int (*)(const char *, const char *)>("rename");
  // The target is checked before the source, and both count. With hit 2 and both paths holding
  // pathPart, the target is match 1 and passes, and the source is match 2 and fails.
  if (failsPath("rename", to) || failsPath("rename", from)) return -1;
  return next(from, to);
}

// The directory descriptors are not consulted, so a relative path is matched as given.
int renameat(int fromDir, const char *from, int toDir, const char *to) {
  static auto next = real<int (*)(int, const char *, int, const char *)>("renameat");
  if (failsPath("rename", to) || failsPath("rename", from)) return -1;
  return next(fromDir, from, toDir, to);
}

int renameat2(int fromDir, const char *from, int toDir, const char *to, unsigned int flags) {
  static auto next = real<int (*)(int, const char *, int, const char *, unsigned int)>("renameat2");
  if (failsPath("rename", to) || failsPath("rename", from)) return -1;
  return next(fromDir, from, toDir, to, flags);
}

int link(const char *from, const char *to) {
  static auto next = real<int (*)(const char *, const char *)>("link");
  // Only the new name is matched.
  if (failsPath("link", to)) return -1;
  return next(from, to);
}

int linkat(int fromDir, const char *from, int toDir, const char *to, int flags) {
  static auto next = real<int (*)(int, const char *, int, const char *, int)>("linkat");
  if (failsPath("link", to)) return -1;
  return next(fromDir, from, toDir, to, flags);
}

int open(const char *path, int flags, ...) {
  static auto next = real<int (*)(const char *, int, ...)>("open");
  va_list args;
  va_start(args, flags);
  // The mode is read before the check and always forwarded, 0 when the caller passed none.
  const mode_t mode = modeOf(flags, args);
  va_end(args);
  if (failsPath("open", path)) return -1;
  return next(path, flags, mode);
}

int open64(const char *path, int flags, ...) {
  static auto next = real<int (*)(const char *, int, ...)>("open64");
  va_list args;
  va_start(args, flags);
  const mode_t mode = modeOf(flags, args);
  va_end(args);
  if (failsPath("open", path)) return -1;
  return next(path, flags, mode);
}

int openat(int dir, const char *path, int flags, ...) {
  static auto next = real<int (*)(int, const char *, int, ...)>("openat");
  va_list args;
  va_start(args, flags);
  const mode_t mode = modeOf(flags, args);
  va_end(args);
  if (failsPath("open", path)) return -1;
  return next(dir, path, flags, mode);
}

int openat64(int dir, const char *path, int flags, ...) {
  static auto next = real<int (*)(int, const char *, int, ...)>("openat64");
  va_list args;
  va_start(args, flags);
  const mode_t mode = modeOf(flags, args);
  va_end(args);
  if (failsPath("open", path)) return -1;
  return next(dir, path, flags, mode);
}

int mkdir(const char *path, mode_t mode) {
  static auto next = real<int (*)(const char *, mode_t)>("mkdir");
  if (failsPath("mkdir", path)) return -1;
  return next(path, mode);
}

int mkdirat(int dir, const char *path, mode_t mode) {
  static auto next = real<int (*)(int, const char *, mode_t)>("mkdirat");
  if (failsPath("mkdir", path)) return -1;
  return next(dir, path, mode);
}

int unlink(const char *path) {
  static auto next = real<int (*)(const char *)>("unlink");
  if (failsPath("unlink", path)) return -1;
  return next(path);
}

// The flags are not checked, so removing a directory through unlinkat counts as unlink too.
int unlinkat(int dir, const char *path, int flags) {
  static auto next = real<int (*)(int, const char *, int)>("unlinkat");
  if (failsPath("unlink", path)) return -1;
  return next(dir, path, flags);
}

}  // extern "C"
