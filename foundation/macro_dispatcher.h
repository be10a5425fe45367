// The token dispatcher of the macro language: evaluates the tokens of one
// text in list order and writes their values back. Used by
// strReplaceGloVar only.
#pragma once

#include <QString>
#include <memory>
#include <span>

#include "foundation/sql_params.h"

class TMacroDataset;
class TnmqDatasource;

struct TMacroOptions {
  TnmqDatasource *datasource = nullptr;
  bool expandVariables = false;
  bool executeFunctions = false;
};

// One token as the dispatcher sees it.
struct TMacroToken {
  QString raw;   // as written between the delimiters
  QString name;  // before "(", trimmed, leading "#" dropped
  QString args;  // between the first "(" and the last ")"
};

// The range tokens that the filter tokens write for a zr argument.
struct TMacroRange {
  QString von, bis, bisEq;
};

class TMacroDispatcher {
 public:
  TMacroDispatcher(QString &text, const TMacroOptions &options);
  ~TMacroDispatcher();
  TMacroDispatcher(const TMacroDispatcher &) = delete;
  TMacroDispatcher &operator=(const TMacroDispatcher &) = delete;

  // Evaluates and replaces the tokens. False when a "::" is left, or when
  // get_sql ended the run (the text is then as it was).
  bool Run();
  int TokenCount() const { return params_.Count(); }

  // True for a token name that sets a parameter (set_glo_var,
  // set_glo_param) or names a function that runs only with
  // executeFunctions; compared ignoring case.
  static bool HasSideEffects(const QString &name);

 private:
  // The token table: a row's names, when it is tried, and its handler.
  enum class When { Always, Expand, Execute, Datasource };
  struct Row;
  static std::span<const Row> rows();

  // The handlers of the token table (one per row kind).
  QString globalParam(const TMacroToken &t);
  QString today(const TMacroToken &t);
  QString year(const TMacroToken &t);
  QString monthBound(const TMacroToken &t);
  QString mappedParam(const TMacroToken &t);
  QString fbColumn(const TMacroToken &t);
  QString fachbColumn(const TMacroToken &t);
  QString zbFilter(const TMacroToken &t);
  QString deletedFilter(const TMacroToken &t);
  QString mandantFilter(const TMacroToken &t);
  QString mandantListFilter(const TMacroToken &t);
  QString checkAbmeldungFilter(const TMacroToken &t);
  QString abmeldungFilter(const TMacroToken &t);
  QString angemeldetFilter(const TMacroToken &t);
  QString abgemeldetFilter(const TMacroToken &t);
  QString anAbmeldungFilter(const TMacroToken &t);
  QString gueltigVonBisFilter(const TMacroToken &t);
  QString datumInZeitraum(const TMacroToken &t);
  QString a010106Fb(const TMacroToken &t);
  QString getGloVar(const TMacroToken &t);
  QString getGloParam(const TMacroToken &t);
  QString field(const TMacroToken &t);
  QString execPlugin(const TMacroToken &t);
  QString noAction(const TMacroToken &t);
  QString shellOpen(const TMacroToken &t);
  QString fileCopy(const TMacroToken &t);
  QString fileDelete(const TMacroToken &t);
  QString readIniValue(const TMacroToken &t);
  QString writeIniValue(const TMacroToken &t);
  QString wait(const TMacroToken &t);
  QString waitForFile(const TMacroToken &t);
  QString execAndWait(const TMacroToken &t);
  QString matchd(const TMacroToken &t);
  QString lookup(const TMacroToken &t);
  QString lookupSql(const TMacroToken &t);
  QString getSql(const TMacroToken &t);
  QString upper(const TMacroToken &t);
  QString checkUserRoles(const TMacroToken &t);

  TMacroToken tokenAt(int index) const;
  void setterPass();
  void valuePass();
  QString evaluate(const TMacroToken &t);
  // The filter tokens' alias (argument alias, else the main alias) and
  // whether it is the main alias.
  QString filterAlias(const TMacroToken &t) const;
  bool isMainAlias(const QString &alias) const;
  QString argValue(const TMacroToken &t, const char *key, const QString &def) const;
  TMacroRange range(const TMacroToken &t) const;
  QString registrationFilter(const TMacroToken &t, int mode) const;
  QString fbQualified(const QString &alias) const;
  QString getSqlStatement(const TMacroToken &t);
  void endWithMessage(const QString &raw, const QString &reason);

  QString &text_;
  TMacroOptions options_;
  TSqlParams params_;
  QString mainAlias_;
  std::unique_ptr<TMacroDataset> getSqlDataset_;  // made by the first get_sql
  bool ended_ = false;
};

// The argument text of a function with side effects: fixed tokens replaced,
// then get_glo_var and get_glo_param tokens resolved while ":get_glo_var"
// remains, stopping when a pass changes nothing and after at most ten
// passes. Other tokens stay.
QString resolveMacroArguments(const QString &args);
// The first comma-separated argument, and the text after the first comma
// (empty without one), both trimmed.
QString macroFirstArgument(const QString &args);
QString macroRestAfterFirstComma(const QString &args);
// A token's name: the raw text before "(", trimmed, leading "#" dropped.
QString macroTokenName(const QString &raw);
// A global parameter as the macro language reads it: GloPassw is never
// read, it answers the default.
QString macroGloParam(const QString &name, const QString &def);
