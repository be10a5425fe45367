// RC4 key schedule and key stream, with a wipe of the cipher state.
#include "platform/rc4.h"

#include <string.h>

#include <utility>

Rc4::Rc4(const QByteArray &key) {
  for (int k = 0; k < 256; ++k)
    s_[k] = static_cast<uint8_t>(k);
  if (key.isEmpty()) {
    wipe();
    return;
  }
  uint8_t j = 0;
  for (int k = 0; k < 256; ++k) {
    // The key repeats cyclically (a 5-byte key is read as key[k % 5]), and the cast keeps j inside
    // 0..255, so s_[j] stays in range.
    j = static_cast<uint8_t>(j + s_[k] + static_cast<uint8_t>(key[k % key.size()]));
    std::swap(s_[k], s_[j]);
  }
}

Rc4::~Rc4() { wipe(); }

void Rc4::apply(QByteArray &data) {
  char *p = data.data();
  for (qsizetype k = 0; k < data.size(); ++k) {
    // i_ and j_ persist between calls, so applying in chunks gives the same key stream as one call
    // over all the bytes.
    i_ = static_cast<uint8_t>(i_ + 1);
    j_ = static_cast<uint8_t>(j_ + s_[i_]);
    std::swap(s_[i_], s_[j_]);
    p[k] = static_cast<char>(static_cast<uint8_t>(p[k]) ^ s_[static_cast<uint8_t>(s_[i_] + s_[j_])]);
  }
}

void Rc4::wipe() {
  // explicit_bzero is used rather than memset, because the compiler may drop a plain clear of
  // memory that is about to die.
  explicit_bzero(s_, sizeof s_);
  i_ = 0;
  j_ = 0;
}

void wipeBytes(QByteArray &bytes) {
  if (!bytes.isEmpty())
    explicit_bzero(bytes.data(), static_cast<size_t>(bytes.size()));
}
