// Tables of statements and their conversions for both dialects.
#include "syslib/sql_converter.h"

#include <gtest/gtest.h>

namespace {

// One conversion: mode chooses the target dialect, where the suites below use 1 for MS SQL Server
// and 2 for MS Access, and modes 0, 3 and -1 leave the statement as it is.
struct ConversionCase {
  int mode;
  const char *statement;
  const char *expected;  // nullptr: unchanged
};

// Google Test calls this to print a parameter, so a failing case shows its mode and statement
// instead of raw bytes.
void PrintTo(const ConversionCase &c, std::ostream *os) {
  *os << "mode " << c.mode << ": " << c.statement;
}

class SqlConvertTest : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(SqlConvertTest, Converts) {
  const ConversionCase &c = GetParam();
  const QString statement = QString::fromUtf8(c.statement);
  // The stale preset makes sqlConvert show that it writes its output even when nothing is
  // converted, since an unchanged case expects the statement itself.
  QString result = QStringLiteral("stale");
  sqlConvert(result, statement, c.mode);
  // Comparing std::string values lets the failure output print both texts.
  EXPECT_EQ(result.toStdString(), c.expected ? std::string(c.expected) : statement.toStdString());
}

// Worked decode: decode (k, 1, 'a', 2, 'b', 'c') has k, the pairs 1/'a' and 2/'b', and 'c' left
// over, so each pair becomes WHEN ... THEN and the odd last argument becomes ELSE; three arguments
// give no ELSE, and two arguments or a missing closing parenthesis change nothing. Words match
// whole, so trim_x, my_nvl, x_sysdate and mydecode stay, and select trunc without a parenthesis
// stays. instr drops a third argument, and to_char converts only the upper-case formats YYYY, MM
// and DD, or none.
const ConversionCase kMsSqlServer[] = {
    {1, "select nvl(a, 0) from t where x.length > 1", "select isnull(a, 0) from t where x.length > 1"},
    {1, "length(n)", "len(n)"},
    {1, "select LENGTH(a.b), t.length from t", "select len(a.b), t.length from t"},
    {1, "instr(name, 'x')", "charindex( 'x', name )"},
    {1, "instr(name, 'x', 3)", "charindex( 'x', name )"},
    {1, "where instr(name, ',') > 0 and instr(name, ')') > 0",
     "where charindex( ',', name ) > 0 and charindex( ')', name ) > 0"},
    {1, "trim(a) || TRIM (b)", "rtrim( ltrim( a )) + rtrim( ltrim( b ))"},
    {1, "ltrim(a), trim_x", nullptr},
    {1, "trunc(d1) = trunc(d2)", "convert( char(10), d1, 104 ) = convert( char(10), d2, 104 )"},
    {1, "select trunc from t where f(x) = 1", nullptr},
    {1, "substr(a, 1, 2) || chr(10)", "substring(a, 1, 2) + char(10)"},
    {1, "select sysdate, SYSDATE from dual", "select getdate(), getdate() from dual"},
    {1, "select sys_guid() from dual", "select replace( newID(), '-', '' ) from dual"},
    {1, "select lpad(x, 5, '0'), rpad(y, 2, ' '), getmonthname(m) from t",
     "select dbo.LPAD(x, 5, '0'), dbo.RPAD(y, 2, ' '), dbo.GETMONTHNAME(m) from t"},
    {1, "getfbshortlist(1) || getfblonglist(2) || getleistungsziffer(3) || getextleistungsziffer(4)",
     "dbo.getfbshortlist(1) + dbo.getfblonglist(2) + dbo.GETLEISTUNGSZIFFER(3) + "
     "dbo.GETEXTLEISTUNGSZIFFER(4)"},
    {1, "replace_date(a, b), replace_time(c, d), nmqutils.get_str_strasse(e)",
     "dbo.REPLACE_DATE(a, b), dbo.REPLACE_TIME(c, d), dbo.get_str_strasse(e)"},
    {1, "select nvl_x, my_nvl, x_sysdate from t", nullptr},
    {1, "decode (k, 1, 'a', 2, 'b', 'c')", "CASE k WHEN 1 THEN 'a' WHEN 2 THEN 'b' ELSE 'c' END"},
    {1, "decode  (k, 1, 'a')", "CASE k WHEN 1 THEN 'a' END"},
    {1, "decode(k, 1)", nullptr},
    {1, "decode(k, 1, 'a,b', 'c')", "CASE k WHEN 1 THEN 'a,b' ELSE 'c' END"},
    {1, "decode(k, 1, ')', '(')", "CASE k WHEN 1 THEN ')' ELSE '(' END"},
    {1, "decode(a, 1, decode(b, 2, 'x', 'y'), 'z')",
     "CASE a WHEN 1 THEN CASE b WHEN 2 THEN 'x' ELSE 'y' END ELSE 'z' END"},
    {1, "select decode(a, 1, 2, 3), x=decode(b, f(1, 2), 4) from t",
     "select CASE a WHEN 1 THEN 2 ELSE 3 END, x=CASE b WHEN f(1, 2) THEN 4 END from t"},
    {1, "select mydecode(a, 1, 2) from t", nullptr},
    {1, "decode(k, 1, 'a'", nullptr},
    {1, "to_char(d, 'YYYY')", "YEAR( d )"},
    {1, "to_char(d, 'MM') || to_char(d, 'DD') || to_char(n)", "MONTH( d ) + DAY( d ) + STR( n )"},
    {1, "to_char(d, 'yyyy')", nullptr},
    {1, "to_char(d, 'DD.MM.YYYY')", nullptr},
    {1, "a.id(+) = b.id", "a.id=* b.id"},
    {1, "a.id(+)= b.id and '(+) =' = c", "a.id=* b.id and '(+) =' = c"},
    {1, "a || 'x||y'", "a + 'x||y'"},
    {1, "create global temporary table t1 (a int)", "create table #t1 (a int)"},
    {1, "CREATE GLOBAL TEMPORARY TABLE  tmp_x (a int)", "create table #tmp_x (a int)"},
    // Literals and comments are never rewritten, and an apostrophe in a
    // comment does not open a literal.
    {1, "select 'a nvl b', 'sysdate', 'trunc(x)' from dual", nullptr},
    {1, "select 'it''s nvl' || nvl(a, 'b') from t", "select 'it''s nvl' + isnull(a, 'b') from t"},
    {1, "-- it's nvl\r\nselect nvl(a, 0) from t", "-- it's nvl\r\nselect isnull(a, 0) from t"},
    {1, "/* decode(x, 1, 2) isn't */ select sysdate from dual",
     "/* decode(x, 1, 2) isn't */ select getdate() from dual"},
    {1, "select nvl(a, 0)\r\nfrom t\nwhere b = 1", "select isnull(a, 0)\r\nfrom t\nwhere b = 1"},
    // Steps in order: each works on the output of the one before.
    {1, "instr(substr(a, 1, 2), 'x')", "charindex( 'x', substring(a, 1, 2) )"},
    {1, "trim(a || ',')", "rtrim( ltrim( a + ',' ))"},
    {1, "length(trim(x.length))", "len(rtrim( ltrim( x.length )))"},
    {1, "trunc(sysdate)", "convert( char(10), getdate(), 104 )"},
    {1, "to_char(sysdate, 'YYYY')", "YEAR( getdate() )"},
    {1, "to_char( nvl(d, sysdate) , 'MM' )", "MONTH( isnull(d, getdate()) )"},
    {1, "decode(nvl(a, 0), 1, 'x', 'y')", "CASE isnull(a, 0) WHEN 1 THEN 'x' ELSE 'y' END"},
    {1, "decode(k, 'a''b', 1, 2)", "CASE k WHEN 'a''b' THEN 1 ELSE 2 END"},
    {1, "decode(a,1,decode(b,2,3)),decode(c,4,5)",
     "CASE a WHEN 1 THEN CASE b WHEN 2 THEN 3 END END,CASE c WHEN 4 THEN 5 END"},
    // What a CASE expression ends with stands before the next call.
    {1, "decode(a,1,2)decode(b,3,4)", "CASE a WHEN 1 THEN 2 ENDdecode(b,3,4)"},
    // A tab is no word delimiter: the argument's trimming makes the word the
    // last step finds.
    {1, "decode(k, 1, 2,\tsysdate)", "CASE k WHEN 1 THEN 2 ELSE getDate() END"},
    {1, "to_char(\tsysdate)", "STR( getDate() )"},
    {1, "x(+)=y || z", "x=*y + z"},
    // A call rewrite changes the call it found, not an earlier equal text.
    {1, "ltrim(a) || trim(a)", "ltrim(a) + rtrim( ltrim( a ))"},
    {1, "select 'trunc(d)', trunc(d) from t", "select 'trunc(d)', convert( char(10), d, 104 ) from t"},
    {1, "select '--' || nvl(a, 0) from t", "select '--' + isnull(a, 0) from t"},
    // ".length" is shielded from the length rewrite without touching it.
    {1, "select x.LENGTH, 'A.LENGTH' from t", nullptr},
    {1, "create global temporary table\r\nt1 (a int)", "create table #t1 (a int)"},
    {1, "create global temporary table\tt1 (a int)", "create table #t1 (a int)"},
    {1, "", ""},
};

// In Access mode upper, lower, substr, ascii and nvl are renamed and || becomes +, while decode,
// sysdate and trunc are left unchanged.
const ConversionCase kMsAccess[] = {
    {2, "upper(substr(n, 1, 2))", "ucase(mid(n, 1, 2))"},
    {2, "select lower(a) || ascii(b), nvl(c, 0) from t", "select lcase(a) + asc(b), nz(c, 0) from t"},
    {2, "select 'upper || nvl' from t", nullptr},
    {2, "select decode(a, 1, 2), sysdate, trunc(d) from t", nullptr},
};

// Even a statement full of convertible calls comes back unchanged in these modes.
const ConversionCase kOtherModes[] = {
    {0, "select nvl(a, 0) || decode(k, 1, 2) from t where sysdate > trunc(d)", nullptr},
    {3, "select nvl(a, 0) || decode(k, 1, 2) from t where sysdate > trunc(d)", nullptr},
    {-1, "select upper(a) from t", nullptr},
};

// Each instantiation runs Converts once per row, and PrintTo names the row in any failure.
INSTANTIATE_TEST_SUITE_P(MsSqlServer, SqlConvertTest, ::testing::ValuesIn(kMsSqlServer));
INSTANTIATE_TEST_SUITE_P(MsAccess, SqlConvertTest, ::testing::ValuesIn(kMsAccess));
INSTANTIATE_TEST_SUITE_P(OtherModes, SqlConvertTest, ::testing::ValuesIn(kOtherModes));

}  // namespace

TEST(ReplaceOutsideQuotesTest, ReplacesOnlyOutsideLiteralsAndComments) {
  EXPECT_EQ(replaceOutsideQuotes("a || 'b||c' || d", "||", "+"), QStringLiteral("a + 'b||c' + d"));
  // Matching ignores case, so the capital A is replaced too, and each match is replaced once: the
  // inserted aa is not searched again.
  EXPECT_EQ(replaceOutsideQuotes("A X a", "a", "aa"), QStringLiteral("aa X aa"));
  // A -- comment ends at the newline, so the || on the next line is replaced.
  EXPECT_EQ(replaceOutsideQuotes("x -- a||b\n||", "||", "+"), QStringLiteral("x -- a||b\n+"));
  EXPECT_EQ(replaceOutsideQuotes("no match", "||", "+"), QStringLiteral("no match"));
  // An unclosed apostrophe shields the rest of the text, so nothing after it changes.
  EXPECT_EQ(replaceOutsideQuotes("'open || literal", "||", "+"), QStringLiteral("'open || literal"));
}
