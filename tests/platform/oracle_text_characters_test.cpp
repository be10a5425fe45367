// The embedded engine's text functions count characters as code points:
// characters outside the Basic Multilingual Plane are one each, no result
// holds part of a character, a search, trim or fill text that is not whole
// characters matches nothing, and bytes that are not UTF-8 pass unchanged.
// Each case runs on the application's connection and again inside the
// limits of a statement from outside text, where LIKE is the bounded one.
#include "platform/db/sqlite_driver.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>

namespace {

struct CharacterCase {
  const char *expression;
  const char *type;    // typeof() of the answer
  const char *answer;  // its bytes
};

// 😀 U+1F600 and 😁 U+1F601 lie outside the BMP; x'ff' and x'c3' are no
// UTF-8, x'a9' is the second byte of "é".
const CharacterCase kCases[] = {
    {"substr('😀b', 2)", "text", "b"},
    {"substr('a😀b', 2, 1)", "text", "😀"},
    {"substr('a😀b', -2, 1)", "text", "😀"},
    {"substr(cast(x'61ff62' as text), 2, 1)", "text", "\xff"},
    {"dbms_lob.substr('a😀b', 1, 2)", "text", "😀"},
    {"instr('😀b', 'b')", "integer", "2"},
    {"instr('a😀b😀', '😀', -1)", "integer", "4"},
    {"instr('aéb', x'a9')", "integer", "0"},
    {"length('😀b')", "integer", "2"},
    {"lpad('ab', 3, '😀')", "text", "😀ab"},
    {"lpad('ab', 5, 'x😀')", "text", "x😀xab"},
    {"rpad('a😀b', 2)", "text", "a😀"},
    {"rpad('ab', 4, x'c3')", "text", "ab"},
    {"lpad(cast(x'ff' as text), 3)", "text", "  \xff"},
    {"ltrim('😁a', '😀')", "text", "😁a"},
    {"trim('😁a😀', '😀')", "text", "😁a"},
    {"rtrim('a😀😀', '😀')", "text", "a"},
    {"ltrim('éa', x'c3')", "text", "éa"},
    {"rtrim(cast(x'61ff20' as text))", "text", "a\xff"},
    {"trim(cast(x'ff61ff' as text), 'a')", "text", "\xff" "a\xff"},
    {"replace('aéb', x'a9', 'x')", "text", "aéb"},
    {"replace('a😀b😀', '😀', 'x')", "text", "axbx"},
    {"replace(cast(x'61ff62' as text), 'b', 'c')", "text", "a\xff" "c"},
    {"upper('😀ßé')", "text", "😀ßÉ"},
    {"upper(cast(x'61ff62' as text))", "text", "A\xff" "B"},
    {"lower('ÄÖ𐐀')", "text", "äö𐐨"},
    {"to_char(cast(x'61ff' as text))", "text", "a\xff"},
    {"greatest('😀', 'ﬀ')", "text", "😀"},
    {"least('😀', 'ﬀ')", "text", "ﬀ"},
    {"decode(cast(x'ff' as text), cast(x'fe' as text), 'gleich', 'verschieden')", "text", "verschieden"},
    {"'a' || cast(x'ff' as text)", "text", "a\xff"},
    {"nvl(cast(x'ff' as text), 'a')", "text", "\xff"},
    {"case when '😀b' like '_b' then 'ja' else 'nein' end", "text", "ja"},
    {"case when 'a😀' like 'a_' escape '!' then 'ja' else 'nein' end", "text", "ja"},
};

TEST(OracleTextCharacters, FunctionsCountCodePointsAndKeepOtherBytes) {
  QTemporaryDir dir;
  SqliteConnection db;
  DbConnectParams p;
  p.database = dir.filePath(QStringLiteral("text.db"));
  p.createIfMissing = true;
  ASSERT_TRUE(db.open(p)) << db.lastError().text.toStdString();
  DbUntrustedLimits limits;
  for (const char *name : {"substr", "dbms_lob.substr", "instr", "length", "lpad", "rpad", "ltrim", "rtrim", "trim",
                           "replace", "upper", "lower", "to_char", "greatest", "least", "decode", "nvl", "typeof",
                           "hex"})
    limits.functions << QString::fromLatin1(name);
  limits.textLimitBytes = 32767;
  for (const bool underLimits : {false, true}) {
    std::optional<DbUntrustedScope> scope;
    if (underLimits) scope.emplace(db, limits);
    for (const CharacterCase &c : kCases) {
      SCOPED_TRACE(std::string(c.expression) + (underLimits ? " under limits" : ""));
      auto st = db.prepare(QStringLiteral("SELECT typeof(x), hex(x) FROM (SELECT %1 AS x FROM dual)")
                               .arg(QString::fromUtf8(c.expression)));
      ASSERT_TRUE(st) << db.lastError().text.toStdString();
      ASSERT_TRUE(st->execute() && st->next()) << st->lastError().text.toStdString();
      EXPECT_EQ(st->value(0).toText(), QString::fromLatin1(c.type));
      EXPECT_EQ(st->value(1).toText(), QString::fromLatin1(QByteArray(c.answer).toHex().toUpper()));
    }
  }
}

}  // namespace
