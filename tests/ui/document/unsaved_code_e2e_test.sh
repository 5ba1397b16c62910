#!/usr/bin/env bash
# The code typed into the window survives whatever ends it: a kill a second
# after the edit, SIGTERM, SIGHUP and SIGINT at once, the display's server
# gone; the next start brings it back. Two windows keep a file each and the
# next start brings each back in a window of its own; a lock left by a
# window that kept nothing goes at the next start. The state folder is the
# test's own.
# Usage: unsaved_code_e2e_test.sh DRIVER
set -euo pipefail
driver=$1
dir=$(mktemp -d)
pids=()
stop_all() {
  for pid in "${pids[@]}"; do kill -KILL "$pid" 2>/dev/null && wait "$pid" 2>/dev/null; done
  rm -rf "$dir"
}
trap stop_all EXIT
export HOME=$dir XDG_STATE_HOME=$dir/state XDG_CONFIG_HOME=$dir/config XDG_RUNTIME_DIR=$dir/runtime
export QT_QPA_PLATFORM=offscreen
mkdir -m 700 "$XDG_RUNTIME_DIR"
state=$XDG_STATE_HOME/tonarik
restored=前回保存していなかったコードを戻しました。

fail() { echo "$*"; exit 1; }
# Starts the window typing $1 into its code, output in $dir/$2.out, and
# waits for the typing; its process in $editor.
start_editing() {
  "$driver" edit "$1" >"$dir/$2.out" &
  editor=$!
  pids+=("$editor")
  for _ in $(seq 100); do grep -q edited "$dir/$2.out" && return; sleep 0.1; done
  fail "$2: the window did not take the typing"
}
kept_files() { ls "$state"/unsaved*.txt 2>/dev/null | wc -l; }
# The next start shows exactly these lines (code, status, for each window).
expect_shown() {
  local shown expected
  shown=$("$driver" show)
  expected=$(printf '%s\n' "$@")
  [ "$shown" = "$expected" ] || fail "$(printf '%s: the next start showed:\n%s\nexpected:\n%s' "$case" "$shown" "$expected")"
}

case="a kill a second after the edit"
code='1　*×2　3　*×2'
start_editing "$code" kill
# Kept within about a second of the edit, while the program still runs.
for _ in $(seq 30); do [ "$(kept_files)" -eq 1 ] && [ -s "$state"/unsaved*.txt ] && break; sleep 0.1; done
[ "$(kept_files)" -eq 1 ] || fail "$case: nothing kept within 3 s of the edit"
kill -KILL "$editor"; wait "$editor" 2>/dev/null || true
expect_shown "$code" "$restored"
# Still not saved: the exit keeps it again.
[ "$(kept_files)" -eq 1 ] || fail "$case: the kept code went at an exit without a save"
rm -rf "$state"

# A signal at once after the edit, long before the keep's delay: the
# program leaves its event loop and keeps the code as it goes.
for signal in TERM HUP INT; do
  case="SIG$signal at once"
  code="1　2　3×$signal"
  start_editing "$code" "$signal"
  kill -"$signal" "$editor"
  status=0
  wait "$editor" || status=$?
  [ "$status" -eq $((128 + $(kill -l "$signal"))) ] || fail "$case: the program ended with status $status"
  expect_shown "$code" "$restored"
  rm -rf "$state"
done

case="two windows"
start_editing "1　2" first
first=$editor
start_editing "3　4" second
second=$editor
for _ in $(seq 30); do [ "$(kept_files)" -eq 2 ] && break; sleep 0.1; done
[ "$(kept_files)" -eq 2 ] || fail "$case: not a file for each window"
kill -KILL "$first" "$second"
wait "$first" "$second" 2>/dev/null || true
expect_shown "1　2" "$restored" "3　4" "$restored"
rm -rf "$state"

# The display's server gone: the toolkit ends the program itself.
case="the display lost"
# The server picks a free display and writes its number once it listens.
Xvfb -displayfd 3 -nolisten tcp 3>"$dir/display" >/dev/null 2>&1 &
xserver=$!
pids+=("$xserver")
for _ in $(seq 100); do [ -s "$dir/display" ] && break; sleep 0.1; done
[ -s "$dir/display" ] || fail "$case: Xvfb did not start"
code='5　6　7'
QT_QPA_PLATFORM=xcb DISPLAY=:$(cat "$dir/display") start_editing "$code" display
kill -KILL "$xserver"
for _ in $(seq 100); do kill -0 "$editor" 2>/dev/null || break; sleep 0.1; done
kill -0 "$editor" 2>/dev/null && fail "$case: the program still runs 10 s after its display went"
wait "$editor" 2>/dev/null || true
expect_shown "$code" "$restored"
rm -rf "$state"

# A window killed before it kept anything leaves its lock alone; the next
# start takes it away.
case="a lock left alone"
start_editing "" nothing
kill -KILL "$editor"; wait "$editor" 2>/dev/null || true
[ "$(ls "$state"/unsaved*.lock | wc -l)" -eq 1 ] || fail "$case: no lock while the window ran"
expect_shown "" ""
[ -z "$(ls "$state"/unsaved*.lock 2>/dev/null)" ] || fail "$case: a lock is left: $(ls "$state")"
echo "kept after a kill, three signals and a lost display, a file for each window, each brought back"
