// An open file descriptor that is closed when its holder goes.
#pragma once

#include <unistd.h>

class TFileDescriptor {
 public:
  TFileDescriptor() = default;
  explicit TFileDescriptor(int fd) : fd_(fd) {}
  ~TFileDescriptor() { reset(); }
  TFileDescriptor(TFileDescriptor &&other) noexcept : fd_(other.release()) {}
  TFileDescriptor &operator=(TFileDescriptor &&other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  TFileDescriptor(const TFileDescriptor &) = delete;
  TFileDescriptor &operator=(const TFileDescriptor &) = delete;

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  // Hands the descriptor over; this holder then holds none.
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }
  // Closes the descriptor now; answers 0, or -1 with errno set (a write
  // that failed late shows here). This holder then holds none.
  int close() { return valid() ? ::close(release()) : 0; }
  void reset(int fd = -1) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }

 private:
  int fd_ = -1;
};
