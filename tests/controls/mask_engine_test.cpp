// The mask engine as a plain class: parsing and rebuilding masks, initial
// texts with the clock pinned to 15.02.2026 13:45:30, caret positions and
// the key protocol.
#include <gtest/gtest.h>

#include "controls/mask_engine.h"
#include "platform/ui/beep.h"
#include "platform/clock.h"

namespace {

// Lets gtest print QString values in failure messages as quoted UTF-8 text instead of raw bytes.
inline void PrintTo(const QString &text, std::ostream *out) { *out << '"' << text.toStdString() << '"'; }

// The pinned moment that the date and time mask letters fill from, as the initial texts
// "15.02.2026" and "13:45:30" show.
TDateTime pinnedNow() { return EncodeDate(2026, 2, 15) + EncodeTime(13, 45, 30, 0); }

// Counts beeps while alive.
struct BeepCounter {
  // Installs a handler that counts beeps and keeps the previous one. The destructor puts that one
  // back, so beeps after the counter's lifetime go where they went before.
  BeepCounter() : before(setBeepHandler([this] { ++beeps; })) {}
  ~BeepCounter() { setBeepHandler(before); }
  std::function<void()> before;
  int beeps = 0;
};

class MaskEngineTest : public ::testing::Test {
 protected:
  // Members initialize in declaration order, so the clock exists before ScopedClock takes it by
  // reference, and it is destroyed after ScopedClock.
  PinnedClock clock{pinnedNow()};
  ScopedClock scoped{clock};
  TnmqMaskEditor engine;
};

struct MaskCase {
  const char *mask;
  int positions;
  const char *rebuilt;
  const char *initial;
};

class MaskText : public MaskEngineTest, public ::testing::WithParamInterface<MaskCase> {};

// Positions has one entry per character of the initial text, quoted literals included, as abc in
// "'abc'9" gives 4 positions. Some unquoted characters drop out of the rebuilt mask: "DDD-WW"
// becomes "DDDWW" and "a/b c" becomes "ac".
TEST_P(MaskText, ParsesRebuildsAndFills) {
  const MaskCase c = GetParam();
  engine.SetEditMask(QString::fromUtf8(c.mask));
  EXPECT_EQ(engine.Positions().size(), c.positions);
  EXPECT_EQ(engine.EditMask(), QString::fromUtf8(c.rebuilt));
  EXPECT_EQ(engine.InitialText(), QString::fromUtf8(c.initial));
  // Reading back and writing again gives the same positions.
  const QList<TMaskPosition> before = engine.Positions();
  // Feeding the rebuilt mask back in must give the same position list, so for every case EditMask
  // is a fixed point of SetEditMask.
  engine.SetEditMask(engine.EditMask());
  EXPECT_EQ(engine.Positions(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Masks, MaskText,
    ::testing::Values(MaskCase{R"(99"."99"."9999)", 10, R"(99"."99"."9999)", "__.__.____"},
                      MaskCase{R"(DD"."MM"."YYYY)", 10, R"(DD"."MM"."YYYY)", "15.02.2026"},
                      MaskCase{R"(dd"."mm"."yy)", 8, R"(dd"."mm"."yy)", "15.02.26"},
                      MaskCase{"DDD-WW", 5, "DDDWW", "04606"},
                      MaskCase{R"(HH":"NN":"SS)", 8, R"(HH":"NN":"SS)", "13:45:30"},
                      MaskCase{"D YYY hhhh", 8, "DYYYhhhh", "00000000"},
                      MaskCase{">LL", 2, ">LL<", "__"},
                      MaskCase{"><LL", 2, "LL", "__"},
                      MaskCase{">L<<l", 2, ">L<<l>", "__"},
                      MaskCase{"'abc'9", 4, "'abc'9", "abc_"},
                      MaskCase{"a/b c", 2, "ac", "__"},
                      MaskCase{R"("A B"'x y')", 6, R"("A B"'x y')", "A Bx y"},
                      MaskCase{R"("a'b"c)", 3, R"("ab"'c')", "abc"},
                      MaskCase{"", 0, "", ""}));

TEST_F(MaskEngineTest, TheWeekCountsFromTheMondayOfTodaysWeekAnd53IsWeekOne) {
  engine.SetEditMask(QStringLiteral("WW"));
  const struct {
    int y, m, d;
    const char *week;
  } cases[] = {{2026, 2, 15, "06"},   // Sunday: the Monday before is day 40
               {2026, 2, 16, "07"},   // Monday, day 47
               {2026, 1, 1, "52"},    // Thursday: Monday 29.12.2025 is day 363
               {2024, 12, 31, "01"},  // Monday 30.12.2024 is day 365 of a leap year: 53
               {2021, 1, 3, "52"}};   // Sunday: Monday 28.12.2020 is day 363
  for (const auto &c : cases) {
    // The mask is set once before the loop, so InitialText must read the clock on each call rather
    // than when the mask was written.
    clock.setNow(EncodeDate(c.y, c.m, c.d));
    EXPECT_EQ(engine.InitialText(), QLatin1String(c.week)) << c.y << "-" << c.m << "-" << c.d;
  }
}

TEST_F(MaskEngineTest, FlagsOffFillZerosAndKeepTheTextAsLongAsTheMask) {
  // With both flags off, the date and time letters fill with zeros. The quoted dot stays and the
  // space drops, so "dd"."mm hh" gives 00, dot, 00, 00: seven characters.
  engine.ActualDate = false;
  engine.ActualTime = false;
  engine.SetEditMask(QStringLiteral(R"(dd"."mm hh)"));
  EXPECT_EQ(engine.InitialText(), QStringLiteral("00.0000"));
}

TEST_F(MaskEngineTest, CounterRunsAdvanceOncePerRunAndBuildAndResetWithTheMask) {
  // Each InitialText call advances a Z run by one. FormerValue 123456 is cut to the run's four
  // places by keeping its leading digits, giving "1234". A new mask resets FormerValue to 0, and
  // two runs in one mask each advance, giving 01 and 02.
  engine.SetEditMask(QStringLiteral("ZZZZ"));
  EXPECT_EQ(engine.InitialText(), QStringLiteral("0001"));
  EXPECT_EQ(engine.InitialText(), QStringLiteral("0002"));
  engine.FormerValue = 123456;
  EXPECT_EQ(engine.InitialText(), QStringLiteral("1234"));
  engine.SetEditMask(QStringLiteral(R"(ZZ"-"zz)"));
  EXPECT_EQ(engine.FormerValue, 0);
  EXPECT_EQ(engine.InitialText(), QStringLiteral("01-02"));
}

TEST_F(MaskEngineTest, WritingTheMaskFiresTheChangeNotification) {
  int changes = 0;
  engine.OnChange = [&] { ++changes; };
  engine.SetEditMask(QStringLiteral("99"));
  EXPECT_EQ(changes, 1);
}

// With no mask the plain edit's rules hold: the first and last edit positions are 0, NextEditPos
// only adds one, and KeyDown hands back the key and the selection untouched.
TEST_F(MaskEngineTest, CaretPositionsWithoutAMaskFollowThePlainEdit) {
  EXPECT_EQ(engine.FirstEditPos(), 0);
  EXPECT_EQ(engine.LastEditPos(), 0);
  EXPECT_EQ(engine.NextEditPos(4), 5);
  int key = Qt::Key_Left;
  int selLength = 3, selStart = 2;
  QString text = QStringLiteral("abc");
  engine.KeyDown(key, Qt::NoModifier, selLength, selStart, text);
  EXPECT_EQ(key, Qt::Key_Left);
  EXPECT_EQ(selStart, 2);
  EXPECT_EQ(selLength, 3);
}

// --- The key protocol ------------------------------------------------------

// An edit's state as the engine sees it, with the keys a person presses.
struct Session {
  // Holds a reference to the fixture's engine, so a Session must not outlive the test.
  TnmqMaskEditor &engine;
  QString text;
  int selStart = 0;
  int selLength = 0;

  // The engine sets key to 0 when it handles a key, and every key in these cases is expected to be
  // handled.
  void down(int key, Qt::KeyboardModifiers shift = Qt::NoModifier) {
    engine.KeyDown(key, shift, selLength, selStart, text);
    EXPECT_EQ(key, 0);
  }
  // A character key: key down, then key press, as the edit calls them.
  void type(const QString &chars) {
    for (QChar c : chars) {
      // The key-down code is the upper-case one, as Qt's letter key codes are. KeyPress then sets
      // the character to null once it has taken it.
      down(c.toUpper().unicode());
      engine.KeyPress(c, text, selLength, selStart);
      EXPECT_TRUE(c.isNull());
    }
  }
};

struct KeyCase {
  const char *name;
  const char *mask;
  int selStart, selLength;
  std::function<void(Session &)> keys;
  const char *text;
  int expectStart;
  int beeps;
};

class KeyProtocol : public MaskEngineTest, public ::testing::WithParamInterface<KeyCase> {};

// Every case ends with one character selected over the caret, which is the overwrite mode. The
// counter starts after SetEditMask and InitialText, so only the keys' beeps count, and BeepOnError
// makes every refusal beep.
TEST_P(KeyProtocol, MovesTheCaretAndEditsInOverwriteMode) {
  const KeyCase &c = GetParam();
  engine.BeepOnError = true;
  engine.SetEditMask(QString::fromUtf8(c.mask));
  Session s{engine, engine.InitialText(), c.selStart, c.selLength};
  BeepCounter counter;
  c.keys(s);
  EXPECT_EQ(s.text, QString::fromUtf8(c.text));
  EXPECT_EQ(s.selStart, c.expectStart);
  EXPECT_EQ(s.selLength, 1);
  EXPECT_EQ(counter.beeps, c.beeps);
}

// Ten text positions with literal dots at 2 and 5, the places the key cases step over.
const char *kDate = R"(99"."99"."9999)";

INSTANTIATE_TEST_SUITE_P(
    Keys, KeyProtocol,
    ::testing::Values(
        KeyCase{"TypingSkipsTheDots", kDate, 0, 0, [](Session &s) { s.type("1502"); }, "15.02.____", 6, 0},
        KeyCase{"AFullSelectionTypesOnTheFirstPosition", kDate, 0, 10, [](Session &s) { s.type("3"); },
                "3_.__.____", 1, 0},
        KeyCase{"ALetterIsRefused", kDate, 0, 0, [](Session &s) { s.type("x"); }, "__.__.____", 0, 1},
        KeyCase{"BackspaceBlanksThePositionBefore", kDate, 0, 0,
                [](Session &s) {
                  // Typing 1 and 5 fills positions 0 and 1 and skips the dot to 3. Typing 0 fills
                  // 3 and leaves the caret on 4. Backspace then blanks 3 and returns the caret
                  // there.
                  s.type("150");
                  s.down(Qt::Key_Backspace);
                },
                "15.__.____", 3, 0},
        KeyCase{"DeleteOnADotBlanksTheNextPlaceholder", kDate, 0, 0,
                [](Session &s) {
                  // After 1502 the caret is moved onto the dot at 2. Delete blanks the next
                  // placeholder, position 3, which held 0, and puts the caret there.
                  s.type("1502");
                  s.selStart = 2;
                  s.down(Qt::Key_Delete);
                },
                "15._2.____", 3, 0},
        KeyCase{"LeftAndRightSkipTheDots", kDate, 3, 0,
                [](Session &s) {
                  // Starting from 3: Left skips the dot to 1, then goes to 0. Right goes to 1,
                  // then skips the dot back to 3.
                  s.down(Qt::Key_Left);
                  s.down(Qt::Key_Left);
                  s.down(Qt::Key_Right);
                  s.down(Qt::Key_Right);
                },
                "__.__.____", 3, 0},
        KeyCase{"RightWithASelectionGoesPastItsEnd", kDate, 0, 4, [](Session &s) { s.down(Qt::Key_Right); },
                "__.__.____", 4, 0},
        KeyCase{"LeftOnTheFirstPositionBeeps", kDate, 0, 0, [](Session &s) { s.down(Qt::Key_Left); },
                "__.__.____", 0, 1},
        KeyCase{"EndAndHome", kDate, 4, 0,
                [](Session &s) {
                  // End goes one past the last position, to 10, where typing is refused with a
                  // beep, as a later case shows.
                  s.down(Qt::Key_End);
                  EXPECT_EQ(s.selStart, 10);
                  s.down(Qt::Key_Home);
                },
                "__.__.____", 0, 0},
        KeyCase{"TypingAtTheEndBeeps", kDate, 10, 0, [](Session &s) { s.type("1"); }, "__.__.____", 10, 1},
        KeyCase{"AShiftedKeyOnlyMovesOntoAnEditablePosition", kDate, 2, 0,
                [](Session &s) { s.down(Qt::Key_End, Qt::ShiftModifier); }, "__.__.____", 3, 0},
        KeyCase{"BackspaceOnTheFirstPositionBeepsAndBlanksIt", "99", 0, 0,
                [](Session &s) {
                  s.type("1");
                  // The caret goes back onto the 1 just typed. Backspace has no position before
                  // it, so it beeps and blanks position 0.
                  s.selStart = 0;
                  s.down(Qt::Key_Backspace);
                },
                "__", 0, 1},
        KeyCase{"AFilledDateTakesNoTyping", R"(DD"."MM"."YYYY)", 4, 0,
                [](Session &s) {
                  s.down(Qt::Key_Home);
                  EXPECT_EQ(s.selStart, 0);
                  // On a filled date the typed key is refused with a beep, and the caret ends at
                  // 10, after the text.
                  s.type("1");
                },
                "15.02.2026", 10, 1},
        KeyCase{"AnUpperSectionTurnsLettersToUpperCase", ">LL", 0, 0, [](Session &s) { s.type("ab"); }, "AB", 2,
                0},
        KeyCase{"DefaultTextIsSkippedInNormalMode", "'abc'9", 0, 0,
                [](Session &s) {
                  // Positions 0 to 2 hold the default text abc, so Home lands on 3, the first
                  // position that takes typing.
                  s.down(Qt::Key_Home);
                  EXPECT_EQ(s.selStart, 3);
                  s.type("7");
                },
                "abc7", 4, 0},
        KeyCase{"CtrlAltAOpensTheDefaultTextForOverwriting", "'abc'9", 3, 0,
                [](Session &s) {
                  // Ctrl+Alt+A opens the default text, so Home goes to 0 and X overwrites the a.
                  // Pressing it again closes the text, so the last Home is back on 3.
                  s.down(Qt::Key_A, Qt::ControlModifier | Qt::AltModifier);
                  s.down(Qt::Key_Home);
                  s.type("X");
                  s.down(Qt::Key_A, Qt::ControlModifier | Qt::AltModifier);
                  s.down(Qt::Key_Home);
                },
                "Xbc_", 3, 0}),
    [](const auto &info) { return std::string(info.param.name); });

// Each case starts from one blank, selected position. An accepted character replaces it and moves
// the caret to 1. A refused one leaves "_" and the caret at 0. The case rules work per character:
// > turns ä into Ä while ß stays, and < lowers Q.
TEST_F(MaskEngineTest, AnyCharacterMeansWindows1252CodesAndCaseRulesWorkPerCharacter) {
  const struct {
    const char *mask;
    const char16_t *typed;
    bool accepted;
    const char16_t *shown;
  } cases[] = {{"C", u"€", true, u"€"},     {"C", u"ä", true, u"ä"},  {"C", u"Š", false, u"_"},
               {"C", u"→", false, u"_"},    {"C", u" ", false, u"_"}, {"c", u" ", true, u" "},
               {">C", u"ä", true, u"Ä"},    {">c", u"ß", true, u"ß"}, {"L", u"ä", false, u"_"},
               {"<A", u"Q", true, u"q"},    {"9", u" ", true, u" "},  {"0", u" ", false, u"_"},
               {"h", u"5", true, u"5"},     {"a", u"-", false, u"_"}};
  for (const auto &c : cases) {
    engine.SetEditMask(QString::fromUtf8(c.mask));
    QString text = QString(QChar(u'_'));
    int selStart = 0, selLength = 1;
    QChar key = QString::fromUtf16(c.typed).at(0);
    engine.KeyPress(key, text, selLength, selStart);
    EXPECT_EQ(text, QString::fromUtf16(c.shown)) << c.mask;
    EXPECT_EQ(selStart, c.accepted ? 1 : 0) << c.mask;
  }
}

TEST_F(MaskEngineTest, APlainClickLandsOnTheNextEditablePositionWithOneCharacterSelected) {
  engine.SetEditMask(QString::fromLatin1(kDate));
  QString text = engine.InitialText();
  int selStart = 2, selLength = 0;
  // A click onto the dot at 2 with nothing selected moves to the next editable position, 3, and
  // selects one character there.
  engine.MouseUp(Qt::LeftButton, Qt::NoModifier, selLength, selStart, text, 0, 0);
  EXPECT_EQ(selStart, 3);
  EXPECT_EQ(selLength, 1);
  selStart = 2, selLength = 4;  // a dragged selection stays
  engine.MouseUp(Qt::LeftButton, Qt::NoModifier, selLength, selStart, text, 0, 0);
  EXPECT_EQ(selStart, 2);
  EXPECT_EQ(selLength, 4);
}

TEST_F(MaskEngineTest, KeyUpKeepsTheSelectionOfATabEntry) {
  engine.SetEditMask(QString::fromLatin1(kDate));
  QString text = engine.InitialText();
  int selStart = 0, selLength = 10;
  int key = Qt::Key_Tab;
  // Releasing Tab keeps the whole-text selection the Tab entry made. Releasing another key, here
  // Shift, narrows it to the one character of overwrite mode.
  engine.KeyUp(key, Qt::NoModifier, selLength, selStart, text);
  EXPECT_EQ(selLength, 10);
  key = Qt::Key_Shift;
  engine.KeyUp(key, Qt::NoModifier, selLength, selStart, text);
  EXPECT_EQ(selLength, 1);
}

TEST(ShortCutWords, ConvertBothWays) {
  // ShortCut packs a key and its modifiers into one integer, and ShortCutToKey unpacks it. The
  // test pins the exact values in both directions.
  EXPECT_EQ(ShortCut(Qt::Key_A, Qt::ControlModifier | Qt::AltModifier), 49217);
  EXPECT_EQ(ShortCut(Qt::Key_F7, Qt::ShiftModifier), 0x2076);
  EXPECT_EQ(ShortCut(Qt::Key_Less, Qt::NoModifier), 226);
  int key = 0;
  Qt::KeyboardModifiers shift;
  ShortCutToKey(49217, key, shift);
  EXPECT_EQ(key, Qt::Key_A);
  EXPECT_EQ(shift, Qt::ControlModifier | Qt::AltModifier);
  ShortCutToKey(0x2E, key, shift);
  EXPECT_EQ(key, Qt::Key_Delete);
  EXPECT_EQ(shift, Qt::NoModifier);
}

}  // namespace
