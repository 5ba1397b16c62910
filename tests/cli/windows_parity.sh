#!/usr/bin/env bash
# The same inputs through tonarik-convert on Linux and tonarik-convert.exe
# under Wine: the code files written must be byte-identical and the notes,
# problems and codes printed the same (Windows' text mode ends lines with
# CR LF, which is taken off before comparing).
# Usage: windows_parity.sh LINUX_TOOL WINDOWS_TOOL WINE
set -euo pipefail
linux_tool=$1
windows_tool=$2
wine=$3

fixtures=$(cd "$(dirname "$0")/../fixtures" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# The worked example as the window saves it (code page 932, no line end),
# a hand-edited file with faults, line breaks of every kind and the
# characters whose bytes differ most between converters, and UTF-8 text.
printf '1\x81\x40\x81\x40\x81\xa8\x81\x40\x81\x401\x81\x40\x81\x40*\x81\x7e2\x81\x40\x81\x403\x81\x7e2\x81\x40\x81\x40*\x81\x40\x81\x404\x81\x7e6\x81\x40\x81\x40*\x81\x7e3\x81\x40\x81\x400\x81\x40\x81\x40*\x81\x7e4\x81\x40\x81\x40\x81\xa8\x81\x40\x81\x400\x81\x40\x81\x40*\x81\x7e1\x81\x40\x81\x40' >worked.txt
printf '5x5 *x2\r\n5\x81\x40\x81\x40*\r6\t3\xd74 \x82\xa0 \x87\x40 \xfb\xfc \x80 \xa0 \xfd\n7\x81\x40\x81\x407x3 0 *\x81\x7e9 \x81' >edited.txt
printf '4×6　　*×3　　0　　→　　0　　*×1　　é 😀\n1　　1\n' >utf8.txt
# Melodies to import: a MIDI file from a music program, an MML line with a
# skipped command and a second part, and an RTTTL ringtone with both dot orders.
cp "$fixtures/sakura.mid" song.mid
printf 't140 l8 o4 cdefgab>c4 v12 e-16. r c4&c8;o3 c\n' >tune.mml
printf 'Tonarik:d=8,o=5,b=112:c,e,g,c6,4p,g,4c6,2a#,16f.,8d#6.\n' >ring.rtttl

cases=(
  "worked.txt --notes" "worked.txt --check" "worked.txt --code"
  "edited.txt --notes" "edited.txt --check" "edited.txt --code"
  "utf8.txt --input-encoding utf-8 --notes" "utf8.txt --input-encoding utf-8 --check"
  "utf8.txt --input-encoding utf-8 --code"
  "song.mid --notes" "song.mid --code" "song.mid --track 3 --code" "song.mid --track 9 --code"
  "tune.mml --notes" "tune.mml --code" "ring.rtttl --notes" "ring.rtttl --code"
)
failures=0
for case in "${cases[@]}"; do
  read -r -a args <<<"$case"
  linux_status=0
  windows_status=0
  "$linux_tool" "${args[@]}" >linux.out 2>/dev/null || linux_status=$?
  "$wine" "$windows_tool" "${args[@]}" 2>/dev/null | tr -d '\r' >windows.out || true
  "$wine" "$windows_tool" "${args[@]}" >/dev/null 2>&1 || windows_status=$?
  if ! cmp -s linux.out windows.out || [ "$linux_status" != "$windows_status" ]; then
    echo "differs: $case (exit $linux_status on Linux, $windows_status on Windows)"
    diff linux.out windows.out | head -20 || true
    failures=$((failures + 1))
  fi
done

for input in worked.txt edited.txt; do
  "$linux_tool" "$input" -o "linux-$input"
  "$wine" "$windows_tool" "$input" -o "windows-$input"
  if ! cmp "linux-$input" "windows-$input"; then
    failures=$((failures + 1))
  fi
done

# The imports' reports on standard error, and their code files.
for input in song.mid tune.mml ring.rtttl; do
  "$linux_tool" "$input" -o "linux-$input.txt" 2>linux.err
  "$wine" "$windows_tool" "$input" -o "windows-$input.txt" 2>&1 >/dev/null | tr -d '\r' >windows.err
  if ! cmp "linux-$input.txt" "windows-$input.txt" || ! cmp -s linux.err windows.err; then
    echo "differs: $input -o"
    diff linux.err windows.err | head -20 || true
    failures=$((failures + 1))
  fi
done

[ "$failures" -eq 0 ] && echo "Linux and Windows agree on every case"
exit "$failures"
