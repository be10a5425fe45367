// strReplaceGloVar in its steps (comments, fixed tokens, dispatcher, the
// SQLPARAMS rows, dropped lines), replaceGloVars and expandClob2Str.
#include "foundation/macro_language.h"

#include "foundation/context_values.h"
#include "foundation/default_dialect.h"
#include "foundation/macro_dispatcher.h"
#include "foundation/macro_fixed_tokens.h"
#include "foundation/macro_services.h"
#include "foundation/message_output.h"
#include "foundation/sql_search.h"
#include "foundation/sql_text_tests.h"
#include "foundation/string_routines.h"
#include "foundation/token_routines.h"
#include "platform/exceptions.h"
#include "platform/string_list.h"

namespace {

const QString kColons = QStringLiteral("::");

// Replaces "::param::" by wert for every row of the SQLPARAMS section of
// kvd_s0010. Errors are reported and end the step; what the rows replaced
// so far stays.
void applySqlParamsRows(QString &text) {
  std::unique_ptr<TMacroDataset> rows = macroServices().CreateRemoteDataset();
  if (!rows) return;
  try {
    rows->UseStandardFilters();
    if (rows->data_request(QStringLiteral("select param, wert from kvd_s0010 where abschnitt = 'SQLPARAMS'"),
                           QString(), QString()) != 0)
      return;
    for (; !rows->Eof(); rows->Next())
      text = strReplace(text, kColons + rows->asString(QStringLiteral("param")) + kColons,
                        rows->asString(QStringLiteral("wert")), true, true);
  } catch (const Exception &e) {
    ReportException(e, nullptr, QStringLiteral("strReplaceGloVar()"));
  }
}

bool useSqlParamsRows(const QString &text) {
  return gloParamBool(QStringLiteral("GloUseSQLParamsInS0010"), false) && text.contains(kColons);
}

// The next call clob2str( ... ) in text: its whole text and its argument
// text. Answers the position after its closing bracket, 0 when none.
int nextClob2StrCall(const QString &text, QString &whole, QString &inner) {
  const int p = posSqlWord(QStringLiteral("clob2str"), text, 1);
  if (p == 0) return 0;
  int depth = 0;
  for (int i = p - 1; i < text.size(); ++i) {
    if (text[i] == QLatin1Char('(')) ++depth;
    if (text[i] != QLatin1Char(')') || depth == 0 || --depth > 0) continue;
    whole = text.mid(p - 1, i - p + 2);
    inner = cutTrailingChar(whole.mid(whole.indexOf(QLatin1Char('(')) + 1).trimmed(), QLatin1Char(')'));
    return i + 1;
  }
  return 0;
}

// Deletes every line holding s (ignoring case); the others keep their CR LF.
void dropLinesContaining(QString &text, const QString &s) {
  TStringList lines;
  lines.SetText(text);
  bool dropped = false;
  for (int i = lines.Count() - 1; i >= 0; --i) {
    if (!containsText(s, lines[i])) continue;
    lines.Delete(i);
    dropped = true;
  }
  if (dropped) text = lines.Text();
}

}  // namespace

QString strReplaceGloVar(QString &text, bool dropLeftoverLines, TnmqDatasource *datasource,
                         bool dropFunctionLines, bool expandVariables, bool executeFunctions,
                         QString &result) {
  removeSqlLineComments(text, text);
  if (text.contains(kColons) || text.contains(QStringLiteral("<:"))) {
    if (expandVariables) replaceFixedTokens(text);
    TMacroDispatcher dispatcher(text, {datasource, expandVariables, executeFunctions});
    const bool resolved = dispatcher.TokenCount() > 0 && dispatcher.Run();
    if (!resolved && useSqlParamsRows(text)) applySqlParamsRows(text);
  }
  if (dropFunctionLines) dropLinesContaining(text, QStringLiteral("::#"));
  if (dropLeftoverLines) dropLinesContaining(text, kColons);
  result = text;
  return result;
}

QString replaceGloVars(const QString &text, QString &result) {
  QString copy = text;
  return strReplaceGloVar(copy, false, nullptr, true, false, false, result);
}

QString expandClob2Str(QString &text, QString &result) {
  const bool msSql = defaultConnectionIsMsSql();
  QString search = text;
  QString whole, inner;
  for (int end = nextClob2StrCall(search, whole, inner); end > 0;
       end = nextClob2StrCall(search, whole, inner)) {
    const QString arg = getBracketToken(inner, QStringLiteral(","), 1);
    const QString rewritten =
        msSql ? "convert( varchar(8000), " + arg + " )" : "dbms_lob.substr( " + arg + ", 4000, 1 )";
    text = replaceFirstText(text, whole, rewritten);
    search = search.mid(end);
  }
  result = text;
  return result;
}
