#!/bin/sh
# Says, after a ctest run, which tests were skipped and why: one line per
# reason, with the suites it skipped ("skipped: 31 tests (SearchStatsTerminal,
# TerminalTest): tmux is not installed"), read from ctest's log of the run,
# where each skipped test left its reason. Prints nothing when nothing was
# skipped.
#
#   tools/skipped-tests.sh [BUILD/Testing/Temporary/LastTest.log]
log=${1:-build/Testing/Temporary/LastTest.log}
[ -f "$log" ] || exit 0
awk '
  # GoogleTest: "file:line: Skipped", the reason on the lines after it, then
  # "[  SKIPPED ] Suite.Test (n ms)".
  /:[0-9]+: Skipped$/ { reading = 1; reason = ""; next }
  reading && /^\[  SKIPPED \] / {
    suite = $4
    sub(/\..*/, "", suite)
    if (reason == "") reason = "no reason given"
    if (!(reason in count)) reasons[++groups] = reason
    count[reason]++
    if (!((reason, suite) in seen)) {
      seen[reason, suite] = 1
      suites[reason] = suites[reason] (suites[reason] == "" ? "" : " ") suite
    }
    reading = 0
    next
  }
  reading { reason = reason (reason == "" ? "" : " ") $0 }
  END {  # each line after its reason and a tab, for sorting by reason
    for (i = 1; i <= groups; i++) {
      r = reasons[i]
      n = split(suites[r], names, " ")
      for (a = 2; a <= n; a++)  # the suites in order
        for (b = a; b > 1 && names[b - 1] > names[b]; b--) {
          t = names[b]; names[b] = names[b - 1]; names[b - 1] = t
        }
      list = names[1]
      for (a = 2; a <= n; a++) list = list ", " names[a]
      printf "%s\tskipped: %d test%s (%s): %s\n", r, count[r], count[r] == 1 ? "" : "s", list, r
    }
  }
' "$log" | sort | cut -f 2-
