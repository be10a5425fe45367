// SQL text parameters, environment references and the in-memory ini parser.
#include "foundation/sql_params.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "foundation/env_references.h"
#include "foundation/memory_ini_parser.h"
#include "foundation/system_information.h"
#include "platform/shell_start.h"
#include "platform/string_list.h"
#include "platform/ui_service.h"

// Declared at file scope so that gtest finds it for QString and prints failing values as quoted
// text converted with toStdString.
static void PrintTo(const QString &text, std::ostream *out) { *out << '"' << text.toStdString() << '"'; }

namespace {

// Collects the raw text of each stored placeholder in index order, so that a whole parse result
// can be compared against one QStringList.
QStringList rawTexts(TSqlParams &p) {
  QStringList raws;
  for (int i = 0; i < p.Count(); ++i) raws << p.RawText(i);
  return raws;
}

// Builds, parses and reads back in one step. The default delimiter "::" is the same one that the
// other tests pass explicitly.
QStringList parsed(const QString &text, const QString &delimiter = "::") {
  TSqlParams p(text, delimiter);
  p.Parse();
  return rawTexts(p);
}

}  // namespace

// Each case lists the raw texts in stored order. The last placeholder in the text comes first ("a
// ::X:: b ::Y::" gives Y, X), and a "<: :>" form comes before the placeholders nested in it.
TEST(SqlParams, ParseFindsPlaceholdersLastFirst) {
  struct Case { QString text; QStringList raws; };
  const Case cases[] = {
      {"a ::X:: b ::Y::", {"Y", "X"}},
      {":::X::", {""}},                                  // second colon closes at once
      {"<:A ::B:: C:>", {"A ::B:: C", "B"}},             // whole inside first
      {"::x:: and ::X::", {"X"}},                        // duplicates ignoring case
      {"no placeholders", {}},
      {"::open only", {}},                               // unclosed: ignored
      {"a :> b ::X:: c :>", {"X"}},                      // close with nothing open
      {"<:<:in:> out:>", {"<:in:> out", "in"}},
  };
  // The streamed text names the failing case, because every case runs inside one test.
  for (const Case &c : cases) EXPECT_EQ(parsed(c.text), c.raws) << c.text.toStdString();
}

TEST(SqlParams, NamesArgumentsAndLookup) {
  // The text holds one hash-form placeholder and one whose bracketed argument is split by a CRLF,
  // so exactly two entries are expected.
  TSqlParams p("::#X:: ::fn( a,\r\n b) ::", "::");
  ASSERT_EQ(p.Parse(), 2);
  int index = -1;
  // Lookup ignores case and the leading "#" of the stored name: "x" finds the entry whose raw text
  // is "#X".
  EXPECT_TRUE(p.IndexOf("x", index));                 // found as #X
  EXPECT_EQ(p.RawText(index), "#X");
  // The whole call text, in other case and with outer blanks, still matches. Its argument is the
  // bracket content with the CRLF shown as one blank, which leaves two blanks after the comma.
  EXPECT_TRUE(p.IndexOf(" FN( A,\r\n B) ", index));
  EXPECT_EQ(p.Argument(index), "a,  b");
  // A name made only of blanks matches no entry.
  EXPECT_FALSE(p.IndexOf("  ", index));
  // SetValue reports false when no stored placeholder carries that name.
  EXPECT_FALSE(p.SetValue("unknown", "1"));
  // A second Parse returns the same count, so parsing again does not add duplicate entries.
  EXPECT_EQ(p.Parse(), 2);                            // second parse keeps the lists
}

TEST(SqlParams, ReplaceAllThreeForms) {
  // One placeholder of each kind: plain A, bracketed B, hash-form C, K for the keep mark and E for
  // an empty value.
  TSqlParams p("a=::A:: b=<:B:> c=::#C:: k=::K:: e=::E::", "::");
  p.Parse();
  p.SetValue("A", "1");
  p.SetValue("B", "2");
  p.SetValue("C", "3");
  p.SetValue("K", SqlParamKeepMark);
  p.SetValue("E", "");
  QString result;
  // An empty name list replaces every placeholder that has a value. In the next test, a list
  // limits the replacement to the names it contains.
  p.Replace(nullptr, "", result);
  EXPECT_EQ(result, "a=1 b=2 c=3 k=::K:: e=");
  // LastResult returns the text that the last Replace produced.
  EXPECT_EQ(p.LastResult(), result);
}

TEST(SqlParams, ReplaceByNamesAlsoFillsHashFormAndNesting) {
  TSqlParams p("x ::A:: ::#A:: <:A:> ::B::", "::");
  p.Parse();
  p.SetValue("A", "v");
  p.SetValue("B", "w");
  QString result;
  // The name list "a" is matched ignoring case. It fills the plain, hash and bracket forms of A
  // but leaves B as written, although B has a value.
  p.Replace(nullptr, "a", result);
  EXPECT_EQ(result, "x v v v ::B::");

  TSqlParams nested("<:A ::B:: C:>", "::");
  nested.Parse();
  // A bracketed placeholder is addressed by its whole inner text, nested delimiters included.
  nested.SetValue("A ::B:: C", "outer");
  nested.SetValue("B", "inner");
  // Only "outer" remains: the outer form replaces its whole span, so the inner value never shows.
  nested.Replace(nullptr, "", result);
  EXPECT_EQ(result, "outer");
}

TEST(SqlParams, ReplaceSqlParamsFromLines) {
  TStringList list;
  list.SetText("MANDANT=5\r\nx.d.M2=7");
  QString result;
  // Names match ignoring case, every occurrence is filled, and ::d.m2:: takes its value from the
  // line named x.d.M2.
  ReplaceSqlParams("where m = ::mandant:: or m = ::Mandant:: or n = ::d.m2::", &list, result);
  EXPECT_EQ(result, "where m = 5 or m = 5 or n = 7");
  // Without a list, the text comes back unchanged.
  ReplaceSqlParams("text ::X::", nullptr, result);
  EXPECT_EQ(result, "text ::X::");
}

// A line without a name fills nothing: it must not empty the placeholders
// that later lines are meant to fill.
TEST(SqlParams, ReplaceSqlParamsSkipsLinesWithoutName) {
  TStringList list;
  list.SetText("A=1\r\n\r\n=x\r\nB=2");
  // The empty line and the "=x" line stay as entries, so four lines reach ReplaceSqlParams.
  ASSERT_EQ(list.Count(), 4);
  QString result;
  ReplaceSqlParams("a=::A:: b=::B:: c=::C::", &list, result);
  // C has no line and keeps its placeholder.
  EXPECT_EQ(result, "a=1 b=2 c=::C::");
}

// "::#NAME::" is found under its plain name and takes a non-empty value; with
// an empty value it stays, so that callers can drop its line afterwards.
TEST(SqlParams, ReplaceSqlParamsFillsHashNamesOnlyWithAValue) {
  struct Case { QString lines; QString result; };
  const Case cases[] = {
      {"X=5", "and x = 5"},
      {"x=5", "and x = 5"},
      {"X=", "and x = ::#X::"},
      {"Y=5", "and x = ::#X::"},
  };
  for (const Case &c : cases) {
    // A fresh list for each case, so that no value carries over from the one before.
    TStringList list;
    list.SetText(c.lines);
    QString result;
    ReplaceSqlParams("and x = ::#X::", &list, result);
    EXPECT_EQ(result, c.result) << c.lines.toStdString();
  }
}

TEST(EnvReferences, ExpandsVariables) {
  setEnvVar("NMQ_TEST_ONE", "1");
  setEnvVar("NMQ_TEST_TWO", "2");
  qunsetenv("NMQ_TEST_UNSET");
  QString result;
  // Variable names match ignoring case, and two references may follow each other with nothing
  // between them.
  ExpandEnvReferences("%NMQ_TEST_ONE%%nmq_test_two%", result);
  EXPECT_EQ(result, "12");
  // An unset variable expands to nothing, so both blanks around it remain.
  ExpandEnvReferences("a %NMQ_TEST_UNSET% b", result);
  EXPECT_EQ(result, "a  b");
  // A single percent sign with no closing one stays as written.
  ExpandEnvReferences("50% off", result);
  EXPECT_EQ(result, "50% off");
}

TEST(EnvReferences, RunSectionOpensEachCommandLineAndReportsNothing) {
  QTemporaryDir dir;
  const QString ini = dir.filePath("app.ini");
  QFile f(ini);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("[Env]\r\nNMQ_RUN_DIR=/opt/my tool\r\n"
          "[Run]\r\n1=  \"%NMQ_RUN_DIR%/run\" -a \"b c\" \r\n2=notepad file.txt\r\n3=\\srv\\x.exe\r\n");
  f.close();
  ScriptedUiGuard ui;
  QStringList calls;
  const auto previous = installShellStartHook([&](auto &verb, auto &file, auto &params, auto &folder) {
    calls << verb + "|" + file + "|" + params + "|" + folder;
    return 2;  // every start fails
  });
  // As the expected calls show, each Run entry is split into program and parameters. Quotes and
  // blanks around the program go, the parameters keep their quotes, backslashes in the path become
  // slashes, and the folder stays empty.
  ApplyEnvironmentSection(ini, "Env", "Run");
  // Puts the earlier hook back so that later tests start programs as before.
  installShellStartHook(previous);
  // The run entries are not expanded; a failed start shows nothing.
  EXPECT_EQ(calls, QStringList({"open|%NMQ_RUN_DIR%/run|-a \"b c\"|", "open|notepad|file.txt|",
                                "open|/srv/x.exe||"}));
  EXPECT_TRUE(ui->records().isEmpty());
}

TEST(MemoryIniParser, ReadTextJoinsContinuationKeys) {
  // X#1 and X#2 are numbered continuation keys of X.
  TMemoryIniParser ini("[S]\r\nX#1=a\r\nX#2=b\r\nY=plain\r\nZ=\r\n");
  QString value;
  // The parts are joined in order, each followed by CRLF.
  ini.ReadText("S", "X", value, "d");
  EXPECT_EQ(value, "a\r\nb\r\n");
  // Section and key names ignore case. A single key gives its value with no CRLF added.
  ini.ReadText("s", "y", value, "d");
  EXPECT_EQ(value, "plain");
  // An empty value counts as missing and yields the default.
  ini.ReadText("S", "Z", value, "d");
  EXPECT_EQ(value, "d");
}
