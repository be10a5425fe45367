// Characters of UTF-8 text as the embedded engine reads them.
#include "platform/db/utf8_characters.h"

namespace {

bool isContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// The cast makes comparisons with 0x80 and above hold where char is signed.
unsigned char byteAt(std::string_view text, size_t i) { return static_cast<unsigned char>(text[i]); }

}  // namespace

size_t utf8CharacterEnd(std::string_view text, size_t at) {
  // Only a byte of 0xC0 or more gathers continuation bytes, and it takes every one that follows,
  // however many its bits announce: in C3 A9 A9 all three bytes form one character, while a stray
  // 0x80 to 0xBF byte or an ASCII byte stands alone.
  const bool lead = byteAt(text, at) >= 0xC0;
  ++at;
  while (lead && at < text.size() && isContinuation(byteAt(text, at))) ++at;
  return at;
}

size_t utf8Skip(std::string_view text, size_t at, int64_t count, int64_t *skipped) {
  int64_t done = 0;
  // Stops early at the text's end, so done counts only the characters actually passed; a count of
  // zero or less leaves at unchanged.
  for (; done < count && at < text.size(); ++done) at = utf8CharacterEnd(text, at);
  if (skipped) *skipped = done;
  return at;
}

int64_t utf8Characters(std::string_view text) {
  int64_t count = 0;
  // INT64_MAX as the count makes utf8Skip run to the text's end, so skipped gets every character.
  utf8Skip(text, 0, INT64_MAX, &count);
  return count;
}

bool utf8Decode(std::string_view character, char32_t *codePoint) {
  if (character.empty()) return false;
  const unsigned char lead = byteAt(character, 0);
  if (lead < 0x80) {
    *codePoint = lead;
    return character.size() == 1;
  }
  // The length the lead byte announces, the smallest code point of that
  // length (shorter forms are overlong), and the largest.
  size_t length = 0;
  char32_t c = 0, least = 0;
  // 0xC0 and 0xC1 could only start overlong two-byte forms and 0xF5 and above only code points
  // past U+10FFFF, so they get no length and fail below.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, c = lead & 0x1F, least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, c = lead & 0x0F, least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, c = lead & 0x07, least = 0x10000;
  }
  // The size must equal the announced length exactly, so a lead with too few or extra bytes fails.
  if (length == 0 || character.size() != length) return false;
  for (size_t i = 1; i < length; ++i) {
    if (!isContinuation(byteAt(character, i))) return false;
    c = (c << 6) | (byteAt(character, i) & 0x3F);
  }
  // Example: E0 80 80 decodes to 0, below the three-byte least of 0x800, so it is an overlong form
  // and refused.
  if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
  *codePoint = c;
  return true;
}

int utf8Encode(char32_t c, char *out) {
  unsigned char bytes[4];
  int n = 0;
  // The range of c picks the byte count: 0x20AC, below 0x10000, takes three bytes, E2 82 AC.
  if (c < 0x80) {
    bytes[n++] = static_cast<unsigned char>(c);
  } else if (c < 0x800) {
    bytes[n++] = static_cast<unsigned char>(0xC0 | (c >> 6));
    bytes[n++] = static_cast<unsigned char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    bytes[n++] = static_cast<unsigned char>(0xE0 | (c >> 12));
    bytes[n++] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
    bytes[n++] = static_cast<unsigned char>(0x80 | (c & 0x3F));
  } else {
    bytes[n++] = static_cast<unsigned char>(0xF0 | (c >> 18));
    bytes[n++] = static_cast<unsigned char>(0x80 | ((c >> 12) & 0x3F));
    bytes[n++] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
    bytes[n++] = static_cast<unsigned char>(0x80 | (c & 0x3F));
  }
  for (int i = 0; out && i < n; ++i) out[i] = static_cast<char>(bytes[i]);
  return n;
}

bool utf8IsWhole(std::string_view text) {
  char32_t ignored = 0;
  for (size_t at = 0; at < text.size();) {
    const size_t end = utf8CharacterEnd(text, at);
    // Each character as utf8CharacterEnd cuts it must decode on its own, so a lone continuation
    // byte or a lead with too few or too many continuation bytes makes the text not whole.
    if (!utf8Decode(text.substr(at, end - at), &ignored)) return false;
    at = end;
  }
  return true;
}

bool utf8EndsCharacterAt(std::string_view text, size_t end, std::string_view needle) {
  // True at the text's end or where the next byte starts a character; a continuation byte next
  // still leaves needle's character ended when needle's last byte is ASCII, since such a byte
  // gathers no continuation bytes.
  return end >= text.size() || !isContinuation(byteAt(text, end)) || byteAt(needle, needle.size() - 1) < 0x80;
}
