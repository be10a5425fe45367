// libnmq21.so at its edges, called as another program calls it (dlopen,
// entries bound by name): plain text that a code page's decoder would end
// with a zero character.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "syslib/nmq21.h"

namespace {

// The library, unloaded when the holder goes.
struct LibraryCloser {
  void operator()(void *library) const { dlclose(library); }
};
using Library = std::unique_ptr<void, LibraryCloser>;

Library openLibrary() {
  return Library(dlopen((std::string(NMQ21_LIBRARY_DIR) + "/" + NMQ21_LIBRARY_FILE).c_str(), RTLD_NOW | RTLD_LOCAL));
}

template <typename Fn>
Fn bound(const Library &library, const char *name) {
  return library ? reinterpret_cast<Fn>(dlsym(library.get(), name)) : nullptr;
}

// A returned text as a C caller reads it (up to its first zero byte),
// released through the library.
std::string taken(const Library &library, char *text) {
  const std::string copy = text ? text : "<NULL>";
  bound<void (*)(char *)>(library, "nmqFreeText")(text);
  return copy;
}

// A code page's decoder may give a zero character from bytes that are not
// zero (UTF-7's "+AAA-"), and a zero byte may be part of a character
// (UTF-16): the zero characters go after decoding, so the text reaches
// the caller whole and every byte is read with its neighbours.
TEST(Nmq21Edges, NoDecodedZeroCharacterCutsRtfText) {
  const Library library = openLibrary();
  const auto rtfToText = bound<void (*)(char **, const char *)>(library, "RtfToText");
  ASSERT_NE(rtfToText, nullptr) << dlerror();
  const struct {
    const char *what, *rtf, *text;
  } cases[] = {
      {"a zero character out of UTF-7", "{\\rtf1\\ansicpg65000 a\\'2b\\'41\\'41\\'41\\'2d b\\par}", "a b\r\n"},
      {"zero bytes inside UTF-16 characters", "{\\rtf1\\ansicpg1200 \\'41\\'00\\'42\\'00!}", "AB!"},
      {"a zero byte in code page 1252", "{\\rtf1 line1\\'00line2}", "line1line2"},
  };
  for (const auto &c : cases) {
    char *text = nullptr;
    rtfToText(&text, c.rtf);
    EXPECT_EQ(taken(library, text), c.text) << c.what;
  }
}

}  // namespace
