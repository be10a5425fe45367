# One unattended pass of the program timed, sourced by the pass benchmarks
# (program: the syncomat binary, an absolute path).

# timed_pass DIR: one pass of the installation in DIR; prints
# "processor-seconds wall-seconds" (processor: user + system).
timed_pass() {
  local dir=$1 out
  TIMEFORMAT='%U %S %R'
  out=$( { time (cd "$dir" && "$program" terminate "inipath=$dir" >/dev/null 2>&1); } 2>&1 ) ||
    { echo "syncomat terminate failed in $dir" >&2; exit 1; }
  awk '{ printf "%.3f %.3f\n", $1 + $2, $3 }' <<<"$out"
}
