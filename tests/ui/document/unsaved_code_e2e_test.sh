#!/usr/bin/env bash
# The code typed into the window survives a kill: a few seconds after the
# edit it is in $XDG_STATE_HOME/tonarik/unsaved.txt, and the next start
# brings it back. The state folder is the test's own.
# Usage: unsaved_code_e2e_test.sh DRIVER
set -euo pipefail
driver=$1
dir=$(mktemp -d)
editor_pid=
stop_all() {
  [ -n "$editor_pid" ] && kill -KILL "$editor_pid" 2>/dev/null && wait "$editor_pid" 2>/dev/null
  rm -rf "$dir"
}
trap stop_all EXIT
export HOME=$dir XDG_STATE_HOME=$dir/state XDG_CONFIG_HOME=$dir/config XDG_RUNTIME_DIR=$dir/runtime
export QT_QPA_PLATFORM=offscreen
mkdir -m 700 "$XDG_RUNTIME_DIR"
kept=$XDG_STATE_HOME/tonarik/unsaved.txt
code='1　*×2　3　*×2'

"$driver" edit "$code" >"$dir/edit.out" &
editor_pid=$!
for _ in $(seq 100); do grep -q edited "$dir/edit.out" && break; sleep 0.1; done
grep -q edited "$dir/edit.out" || { echo "the window did not take the typing"; exit 1; }
# Kept a few seconds after the edit, while the program still runs.
for _ in $(seq 100); do [ -s "$kept" ] && break; sleep 0.1; done
[ -s "$kept" ] || { echo "nothing kept within 10 s of the edit"; exit 1; }
kill -KILL "$editor_pid"; wait "$editor_pid" 2>/dev/null || true
editor_pid=

shown=$("$driver" show)
expected=$(printf '%s\n%s' "$code" "前回保存していなかったコードを戻しました。")
if [ "$shown" != "$expected" ]; then
  printf 'after the kill the next start showed:\n%s\nexpected:\n%s\n' "$shown" "$expected"
  exit 1
fi
# Still not saved: the exit keeps it again.
[ -s "$kept" ] || { echo "the kept code went at an exit without a save"; exit 1; }
echo "kept after the kill and brought back"
