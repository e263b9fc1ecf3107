#!/bin/bash
# Tries the two everyday commands as a new user meets them: on a fresh clone
# of this checkout's HEAD, at a path of 150 characters, with nothing beside it
# (no ../shared).
#   1. Without GoogleTest (hidden from CMake): taplog and its files build,
#      `make test` fails saying which packages to install, and `make run`
#      starts the program (under tmux, when there is one): the catalogue
#      choice, then the main screen, then q.
#   2. With GoogleTest: `make test` passes, the tests that need the tools
#      beside the project skipped.
# Exits non-zero, saying which step failed.
#
#   tools/try-fresh-clone.sh [jobs]
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
jobs=${1:-$(nproc)}

root=$(mktemp -d /tmp/taplog-clone-XXXXXX)
tmux_socket="$root.tmux"
cleanup() {
  tmux -S "$tmux_socket" kill-server 2>/dev/null || true
  rm -rf "$root" "$tmux_socket"
}
trap cleanup EXIT

# Folders of 20 characters down to a clone path of exactly 150 characters.
parent=$root
while [ $(( 145 - ${#parent} )) -gt 21 ]; do parent="$parent/long-folder-name-xx"; done
parent="$parent/$(printf '%*s' $(( 145 - ${#parent} - 1 )) '' | tr ' ' 'z')"
clone="$parent/repo"
[ ${#clone} -eq 150 ] || { echo "FAIL: clone path is ${#clone} characters, not 150"; exit 1; }
mkdir -p "$parent"
git clone -q "$source_dir" "$clone"
[ ! -e "$parent/shared" ] || { echo "FAIL: $parent/shared exists beside the clone"; exit 1; }
echo "clone at $clone (${#clone} characters)"

fail() { echo "FAIL: $*"; exit 1; }

# 1. Without GoogleTest.
nogtest="BUILD=build-nogtest CMAKE_FLAGS=-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON JOBS=$jobs"
if make -C "$clone" test $nogtest >"$root/nogtest.log" 2>&1; then
  fail "make test without GoogleTest reported success"
fi
grep -q "apt-get install libgtest-dev libgmock-dev" "$root/nogtest.log" ||
  { tail -20 "$root/nogtest.log"; fail "make test without GoogleTest did not say what to install"; }
[ -x "$clone/build-nogtest/taplog" ] || fail "taplog was not built without GoogleTest"
[ -s "$clone/build-nogtest/run-files/SAMPLE.DBF" ] || fail "the demonstration catalogue was not built"
echo "ok: without GoogleTest taplog builds and make test says: $(grep 'apt-get' "$root/nogtest.log" | tail -1)"

if command -v tmux >/dev/null 2>&1; then
  # Waits until the pane shows the text; fails after 60 seconds.
  await() {
    for _ in $(seq 600); do
      tmux -S "$tmux_socket" capture-pane -p -t run 2>/dev/null | grep -q "$1" && return 0
      sleep 0.1
    done
    tmux -S "$tmux_socket" capture-pane -p -t run 2>/dev/null || true
    fail "make run: '$1' did not appear"
  }
  tmux -S "$tmux_socket" -f /dev/null new-session -d -s run -x 80 -y 25 \
    "cd '$clone' && make run $nogtest; echo make-run-ended rc=\$?; sleep 60"
  await "Use which Database?"
  tmux -S "$tmux_socket" send-keys -t run d
  await "main Menu"
  tmux -S "$tmux_socket" send-keys -t run q
  await "make-run-ended rc=0"
  echo "ok: make run starts taplog on the demonstration catalogue and q ends it"
else
  echo "skipped: make run under a terminal (tmux is not installed)"
fi

# 2. With GoogleTest.
make -C "$clone" test JOBS="$jobs" >"$root/test.log" 2>&1 ||
  { tail -40 "$root/test.log"; fail "make test in the fresh clone"; }
echo "ok: make test in the fresh clone: $(grep -m1 'tests passed' "$root/test.log")"
echo "skipped there: $(grep -c '\*\*\*Skipped' "$root/test.log") tests"
grep '^skipped: ' "$root/test.log" || true
