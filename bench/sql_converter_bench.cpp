// Speed of the SQL dialect converter on statements of 1 KB, 10 KB and
// 100 KB full of rewrites (modes 1 and 2), next to a plain copy of the same
// text. The time per KB must stay flat as the statement grows. Build it
// optimised as docs/benchmarks.md shows, with the target
// bench_sql_converter.
#include "syslib/sql_converter.h"

#include <benchmark/benchmark.h>

namespace {

// One line with work for most steps of both modes: words, calls, the outer
// join, concatenations, DECODE (nested), ".length" references, literals and
// comments that hide look-alikes.
const char *const kLine =
    "select nvl(a.x, 0) || substr(b.name, 1, 2) || 'nvl || sysdate', "
    "decode(k, 1, 'a', 2, decode(m, 3, trim(c), 'y'), 'z'), instr(n, 'x'), trunc(d) "
    "-- it's || nvl\r\n"
    "from t, u where t.id(+) = u.id and sysdate > to_char(d, 'YYYY') || chr(10) "
    "/* decode(x) */ and length(t.length) = upper(lower(ascii(q))) || sys_guid()\r\n";

// A statement of at least kb kilobytes built from whole lines.
QString statementOf(qint64 kb) {
  const QString line = QString::fromLatin1(kLine);
  QString text;
  while (text.size() < kb * 1024) text += line;
  return text;
}

void setTimePerKb(benchmark::State &state, const QString &text) {
  state.counters["time_per_KB"] =
      benchmark::Counter(double(text.size()) / 1024.0,
                         benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_Convert(benchmark::State &state, int mode) {
  const QString text = statementOf(state.range(0));
  QString result;
  for (auto _ : state) {
    sqlConvert(result, text, mode);
    benchmark::DoNotOptimize(result.constData());
  }
  setTimePerKb(state, text);
}

void BM_ConvertMsSqlServer(benchmark::State &state) { BM_Convert(state, 1); }
void BM_ConvertMsAccess(benchmark::State &state) { BM_Convert(state, 2); }

// The floor: a deep copy of the same text.
void BM_CopyStatement(benchmark::State &state) {
  const QString text = statementOf(state.range(0));
  for (auto _ : state) {
    QString copy(text.constData(), text.size());
    benchmark::DoNotOptimize(copy.constData());
  }
  setTimePerKb(state, text);
}

BENCHMARK(BM_ConvertMsSqlServer)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ConvertMsAccess)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CopyStatement)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
