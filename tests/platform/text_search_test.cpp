// The linear searches of the embedded engine's text functions against
// plain references on many random texts: every occurrence of a needle as a
// quadratic scan finds them, and LIKE, and its GLOB form, as SQLite's own
// case-sensitive LIKE answers; and that both searches give up when asked to.
#include "platform/db/text_search.h"

#include <chrono>
#include <gtest/gtest.h>
#include <random>
#include <sqlite3.h>

namespace {

const KeepSearching kAlways = [] { return true; };

// Random texts of up to maxSize characters from alphabet.
class RandomText {
 public:
  explicit RandomText(const std::vector<std::string> &alphabet) : alphabet_(alphabet) {}
  std::string next(size_t maxSize) {
    std::string out;
    for (size_t n = size_t(rng_() % (maxSize + 1)); n > 0; --n) out += alphabet_[rng_() % alphabet_.size()];
    return out;
  }

 private:
  std::vector<std::string> alphabet_;
  std::mt19937 rng_{20240307};
};

std::vector<size_t> occurrences(std::string_view text, std::string_view needle, bool overlapping) {
  std::vector<size_t> found;
  TextOccurrences<char>(needle).scan(text, 0, overlapping, kAlways, [&](size_t at) {
    found.push_back(at);
    return true;
  });
  return found;
}

std::vector<size_t> plainOccurrences(std::string_view text, std::string_view needle, bool overlapping) {
  std::vector<size_t> found;
  for (size_t at = text.find(needle); !needle.empty() && at != std::string_view::npos;
       at = text.find(needle, at + (overlapping ? 1 : needle.size())))
    found.push_back(at);
  return found;
}

TEST(TextOccurrences, FindWhatAPlainScanFinds) {
  RandomText random({"a", "b"});
  for (int i = 0; i < 20000; ++i) {
    const std::string text = random.next(30), needle = random.next(5);
    for (const bool overlapping : {true, false})
      ASSERT_EQ(occurrences(text, needle, overlapping), plainOccurrences(text, needle, overlapping))
          << text << " / " << needle << (overlapping ? " overlapping" : "");
  }
}

// A needle of a hundred thousand characters in a text of a million with
// the same letters: a plain scan compares 10^11 times, this one a few
// million. Asked to stop, it stops.
TEST(TextOccurrences, LongNeedleInALongTextIsLinear) {
  const std::u16string text(1000000, u'a'), needle = u"b" + std::u16string(100000, u'a');
  const TextOccurrences<char16_t> occurrences(needle);
  const auto begin = std::chrono::steady_clock::now();
  size_t found = 0;
  EXPECT_TRUE(occurrences.scan(text, 0, true, kAlways, [&](size_t) { return ++found > 0; }));
  EXPECT_EQ(found, 0u);
  EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(5));
  const std::u16string longer(3000000, u'a');
  EXPECT_FALSE(occurrences.scan(longer, 0, true, [] { return false; }, [](size_t) { return true; }));
}

// SQLite's own LIKE, case-sensitive, on a connection of its own.
class EngineLike {
 public:
  EngineLike() {
    sqlite3_open(":memory:", &db_);
    sqlite3_exec(db_, "PRAGMA case_sensitive_like=ON", nullptr, nullptr, nullptr);
    sqlite3_prepare_v2(db_, "select ?1 like ?2, ?1 like ?2 escape '!'", -1, &stmt_, nullptr);
    sqlite3_prepare_v2(db_, "select ?1 glob ?2", -1, &glob_, nullptr);
  }
  ~EngineLike() {
    sqlite3_finalize(stmt_);
    sqlite3_finalize(glob_);
    sqlite3_close(db_);
  }
  // Without and with "!" as the escape character.
  std::pair<bool, bool> matches(const std::string &text, const std::string &pattern) {
    sqlite3_reset(stmt_);
    sqlite3_bind_text(stmt_, 1, text.c_str(), int(text.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(stmt_, 2, pattern.c_str(), int(pattern.size()), SQLITE_TRANSIENT);
    EXPECT_EQ(sqlite3_step(stmt_), SQLITE_ROW);
    return {sqlite3_column_int(stmt_, 0) != 0, sqlite3_column_int(stmt_, 1) != 0};
  }
  bool likes(const std::string &text, const std::string &pattern, const std::string &escape) {
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db_, "select ?1 like ?2 escape ?3", -1, &st, nullptr);
    sqlite3_bind_text(st, 1, text.c_str(), int(text.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, pattern.c_str(), int(pattern.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 3, escape.c_str(), int(escape.size()), SQLITE_TRANSIENT);
    EXPECT_EQ(sqlite3_step(st), SQLITE_ROW);
    const bool like = sqlite3_column_int(st, 0) != 0;
    sqlite3_finalize(st);
    return like;
  }
  bool globs(const std::string &text, const std::string &pattern) {
    sqlite3_reset(glob_);
    sqlite3_bind_text(glob_, 1, text.c_str(), int(text.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(glob_, 2, pattern.c_str(), int(pattern.size()), SQLITE_TRANSIENT);
    EXPECT_EQ(sqlite3_step(glob_), SQLITE_ROW);
    return sqlite3_column_int(glob_, 0) != 0;
  }

 private:
  sqlite3 *db_ = nullptr;
  sqlite3_stmt *stmt_ = nullptr;
  sqlite3_stmt *glob_ = nullptr;
};

TEST(LikePattern, AnswersAsTheEnginesOwnLike) {
  EngineLike engine;
  RandomText texts({"a", "b", "A", "\xC3\xA9", "%", "_", "!"});
  RandomText patterns({"a", "b", "\xC3\xA9", "%", "%", "_", "!"});
  for (int i = 0; i < 30000; ++i) {
    const std::string text = texts.next(8), pattern = patterns.next(6);
    const auto [plain, escaped] = engine.matches(text, pattern);
    ASSERT_EQ(LikePattern(pattern, "").matches(text, kAlways), plain) << text << " like " << pattern;
    ASSERT_EQ(LikePattern(pattern, "!").matches(text, kAlways), escaped) << text << " like " << pattern << " escape !";
  }
}

// The GLOB form of a LIKE pattern answers as the engine's case-sensitive
// LIKE, also where the pattern holds GLOB's own wildcards and brackets, an
// escaped "%" or "_", or ends in the escape character.
TEST(GlobPatternOfLike, AnswersAsTheEnginesCaseSensitiveLike) {
  EngineLike engine;
  RandomText texts({"a", "A", "\xC3\xA9", "*", "?", "[", "]", "%", "_", "!"});
  RandomText patterns({"a", "\xC3\xA9", "%", "_", "*", "?", "[", "]", "^", "!"});
  for (int i = 0; i < 30000; ++i) {
    const std::string text = texts.next(6), pattern = patterns.next(6);
    const auto [plain, escaped] = engine.matches(text, pattern);
    ASSERT_EQ(engine.globs(text, globPatternOfLike(pattern, "")), plain) << text << " like " << pattern;
    ASSERT_EQ(engine.globs(text, globPatternOfLike(pattern, "!")), escaped)
        << text << " like " << pattern << " escape !";
  }
  EXPECT_EQ(globPatternOfLike("Lager%", ""), "Lager*");
  EXPECT_EQ(globPatternOfLike("a![*%", "!"), "a[[][*]*");
}

// A wildcard chosen as the escape character is no wildcard any more, in
// the GLOB form as in the engine's LIKE and in nmq_like's matcher.
TEST(GlobPatternOfLike, AWildcardAsTheEscapeCharacterIsNoWildcard) {
  EngineLike engine;
  RandomText texts({"a", "A", "%", "_", "*", "\xC3\xA9"});
  RandomText patterns({"a", "%", "_", "*", "\xC3\xA9"});
  for (const char *escape : {"%", "_"}) {
    for (int i = 0; i < 5000; ++i) {
      const std::string text = texts.next(5), pattern = patterns.next(5);
      const bool like = engine.likes(text, pattern, escape);
      ASSERT_EQ(engine.globs(text, globPatternOfLike(pattern, escape)), like)
          << text << " like " << pattern << " escape " << escape;
      ASSERT_EQ(LikePattern(pattern, escape).matches(text, kAlways), like)
          << text << " like " << pattern << " escape " << escape;
    }
  }
  EXPECT_EQ(globPatternOfLike("50%%", "%"), "50%");
}

// A run without "_" is searched as bytes: a character's bytes inside
// another character, or a lone lead or continuation byte, match only as
// the engine reads them.
TEST(LikePattern, RunsOfBytesMatchAsCharacters) {
  EngineLike engine;
  RandomText texts({"a", "\xC3\xA9", "\xC3", "\xA9", "\xE2\x82\xAC", "\x82", "!"});
  RandomText patterns({"a", "\xC3", "\xA9", "\xC3\xA9", "\x82\xAC", "%", "%", "!"});
  for (int i = 0; i < 30000; ++i) {
    const std::string text = texts.next(8), pattern = patterns.next(6);
    const auto [plain, escaped] = engine.matches(text, pattern);
    ASSERT_EQ(LikePattern(pattern, "").matches(text, kAlways), plain) << text << " like " << pattern;
    ASSERT_EQ(LikePattern(pattern, "!").matches(text, kAlways), escaped) << text << " like " << pattern << " escape !";
  }
}

// A search that runs long asks between its steps: a run with "_", tried at
// each character, and one of bytes, a window of text at a time.
TEST(LikePattern, AStoppedMatchGivesUp) {
  const std::string text(200000, 'a'), pattern = "%" + std::string(1000, 'a') + "_b%";
  int looks = 0;
  EXPECT_FALSE(LikePattern(pattern, "").matches(text, [&] { return ++looks < 3; }));
  EXPECT_EQ(looks, 3);
  EXPECT_TRUE(LikePattern("%" + std::string(1000, 'a') + "%", "").matches(text, kAlways));
  const std::string longer(5'000'000, 'a');
  looks = 0;
  EXPECT_FALSE(LikePattern("%" + std::string(1000, 'a') + "b%", "").matches(longer, [&] { return ++looks < 3; }));
  EXPECT_EQ(looks, 3);
}

// GLOB runs a form more slowly than LIKE its pattern where no fixed prefix
// narrows the rows and a bracket follows a "*", and not at all beyond the
// engine's limit.
TEST(GlobFormNeedsLike, SlowFormsAndLongOnes) {
  const struct {
    const char *glob;
    bool slow;
  } cases[] = {{"*[[]*", true},   {"*[*]*", true},     {"*?[?]*", true},  {"??*[[]eilig]*", true},
               {"[*]*[[]*", true}, {"N00*[[]*", false}, {"*a[[]*", false}, {"?[*]*", false},
               {"*abc*", false},   {"*[]]*", true},     {"*[^]x]a*[*]", true}, {"", false}};
  for (const auto &c : cases) EXPECT_EQ(globFormNeedsLike(c.glob, 50000), c.slow) << c.glob;
  EXPECT_TRUE(globFormNeedsLike(std::string(101, 'a'), 100));
  EXPECT_FALSE(globFormNeedsLike(std::string(100, 'a'), 100));
}

}  // namespace
