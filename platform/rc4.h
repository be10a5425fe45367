// RC4 stream cipher: the standard key schedule over the whole key and the
// key stream from its first byte (no bytes dropped). Enciphering and
// deciphering are the same operation.
#pragma once

#include <QByteArray>
#include <cstdint>

class Rc4 {
 public:
  // Keys the cipher with 1 to 256 key bytes; an empty key leaves the state
  // as it is after a wipe (all zero), which callers must not rely on.
  explicit Rc4(const QByteArray &key);
  Rc4(const Rc4 &) = delete;
  Rc4 &operator=(const Rc4 &) = delete;
  // Wipes the state.
  ~Rc4();

  // XORs the data in place with the next bytes of the key stream.
  void apply(QByteArray &data);
  // Clears the state so no key material stays in memory.
  void wipe();

 private:
  uint8_t s_[256];
  uint8_t i_ = 0;
  uint8_t j_ = 0;
};

// Overwrites the bytes with zeros in a way the compiler cannot drop.
void wipeBytes(QByteArray &bytes);
