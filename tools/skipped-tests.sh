#!/bin/sh
# Says, after a ctest run, which groups of tests were skipped and why: one
# line per GoogleTest suite and reason ("skipped: TerminalTest, 31 tests:
# tmux is not installed"), read from ctest's log of the run, where each
# skipped test left its reason. Prints nothing when nothing was skipped.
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
    key = suite SUBSEP (reason == "" ? "no reason given" : reason)
    if (!(key in count)) keys[++groups] = key
    count[key]++
    reading = 0
    next
  }
  reading { reason = reason (reason == "" ? "" : " ") $0 }
  END {
    for (i = 1; i <= groups; i++) {
      split(keys[i], part, SUBSEP)
      n = count[keys[i]]
      printf "skipped: %s, %d test%s: %s\n", part[1], n, n == 1 ? "" : "s", part[2]
    }
  }
' "$log" | sort
