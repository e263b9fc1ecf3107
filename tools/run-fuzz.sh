#!/bin/bash
# Builds the table engine's libFuzzer targets with clang in build-fuzz/ and
# runs each for the given number of seconds (default 60), starting from the
# seed corpus in tests/fuzz/corpus/<target>/ plus what earlier runs found
# (build-fuzz/corpus/<target>/). Exits non-zero when a target crashes, hangs
# or runs out of memory; the input that did it is left in
# build-fuzz/crashers/ and its path printed.
#
#   tools/run-fuzz.sh [seconds] [target...]
#       targets: table index index_model tool_readers (the last only where
#       taplog-tool is built, i.e. CLI11, libcsv and nlohmann-json are there)
set -uo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
targets=("$@")
all_targets=0
[ ${#targets[@]} -eq 0 ] && all_targets=1 && targets=(table index index_model tool_readers)

build=build-fuzz
if ! CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DTAPLOG_FUZZ=ON -DTAPLOG_TESTS=ON -DTAPLOG_BENCH=OFF >"$build.configure.log" 2>&1; then
  cat "$build.configure.log"
  exit 2
fi
rm -f "$build.configure.log"
known=$(cmake --build "$build" --target help 2>/dev/null || true)
if [ $all_targets -eq 1 ] && ! grep -q fuzz_tool_readers <<<"$known"; then
  echo "== fuzz_tool_readers left out: taplog-tool is not built here"
  targets=(table index index_model)
fi
if ! cmake --build "$build" -j "$(nproc)" --target "${targets[@]/#/fuzz_}"; then
  exit 2
fi

mkdir -p "$build/crashers"
# The targets make their temporary folders under TMPDIR; a crashing run
# cannot remove its own, so they are kept here and cleared after each target.
export TMPDIR="$PWD/$build/tmp"
failed=0
for target in "${targets[@]}"; do
  corpus="$build/corpus/$target"
  mkdir -p "$corpus" "$TMPDIR"
  echo "== fuzz_$target for ${seconds}s"
  log="$build/fuzz_$target.log"
  "$build/tests/fuzz/fuzz_$target" "$corpus" "tests/fuzz/corpus/$target" \
      -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=16384 \
      -print_final_stats=1 -artifact_prefix="$build/crashers/$target-" >"$log" 2>&1
  rc=$?
  rm -rf "$TMPDIR"
  tail -n 12 "$log"
  if [ $rc -ne 0 ]; then
    echo "fuzz_$target FAILED (exit $rc); log: $log"
    ls -1 "$build/crashers/$target-"* 2>/dev/null | sed 's/^/  reproducer: /'
    failed=1
  fi
done
exit $failed
