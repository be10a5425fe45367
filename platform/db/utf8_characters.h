// Characters of UTF-8 text as the embedded engine reads them, for the text
// functions that count, cut, search, trim and pad by characters. A lead
// byte (0xC0 and above) takes the continuation bytes after it, any other
// byte stands alone: in valid UTF-8 a character is one code point, and
// bytes that are not UTF-8 are characters of their own that a function
// passes on unchanged. So a result cut at character ends never holds half
// of a character the input held.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// The end of the character that starts at byte at (at < text.size()).
size_t utf8CharacterEnd(std::string_view text, size_t at);

// The byte after count characters from at on, or text.size() when the
// text has fewer; *skipped (when given) says how many there were.
size_t utf8Skip(std::string_view text, size_t at, int64_t count, int64_t *skipped = nullptr);

// The characters of text.
int64_t utf8Characters(std::string_view text);

// The code point of one character: false when its bytes are not exactly
// one well-formed UTF-8 sequence (no overlong form, no surrogate, at most
// U+10FFFF).
bool utf8Decode(std::string_view character, char32_t *codePoint);

// Appends the UTF-8 bytes of a code point to out (1 to 4 bytes); answers
// their number. With out nullptr it only counts them.
int utf8Encode(char32_t codePoint, char *out);

// Whether text is whole characters: every character one well-formed
// sequence. A search, trim or pad text that is not matches nothing.
bool utf8IsWhole(std::string_view text);

// Whether an occurrence of needle (whole characters) that ends at byte end
// of text ends a character there: a continuation byte after it belongs to
// needle's last character when that is a multi-byte one. (Where needle
// starts, a character starts: its first byte is no continuation byte.)
bool utf8EndsCharacterAt(std::string_view text, size_t end, std::string_view needle);
