#!/usr/bin/env bash
# Installs the build into a temporary prefix chosen at install time, and
# again staged under DESTDIR, and checks each copy as a desktop would use it:
# a valid desktop entry, the program started the way its Exec line says from
# a folder of no concern to it, the icons and the help file where they belong.
# Usage: install_test.sh BUILD_DIR
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

# The program named by the entry's Exec line, unquoted as a desktop does:
# the value's own escapes first, then the quoting, which follows the shell's.
# The field code %f at the end stands for the file a desktop opens with it.
exec_of() {
  local line
  line=$(grep '^Exec=' "$1") || fail "$1 has no Exec line"
  line=${line#Exec=}
  [ "${line% %f}" != "$line" ] || fail "Exec of $1 takes no file: $line"
  line=${line% %f}
  line=${line//\\\\/\\}
  eval "set -- $line"
  [ $# -eq 1 ] || fail "Exec of $1 is not one program: $line"
  printf '%s\n' "$1"
}

# $1: where the files are (DESTDIR and prefix), $2: the prefix they name.
check_copy() {
  local root=$1 prefix=$2 entry exe output status
  entry="$root/share/applications/tonarik.desktop"
  [ -f "$entry" ] || fail "no desktop entry at $entry"
  output=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate: $output"
  [ -z "$output" ] || fail "desktop-file-validate: $output"
  ! grep -q '^Path=' "$entry" || fail "$entry names a working folder"
  exe=$(exec_of "$entry")
  [ "$exe" = "$prefix/bin/tonarik" ] || fail "Exec names $exe, not $prefix/bin/tonarik"

  local icon width height
  for size in 16 32 48 64 128 256; do
    icon="$root/share/icons/hicolor/${size}x${size}/apps/tonarik.png"
    [ -s "$icon" ] || fail "no ${size}px icon"
    # A PNG gives its width and height as big-endian words at bytes 16 and 20.
    read -r width height < <(od -An -tu1 -j16 -N8 "$icon" |
      awk '{ print $1*16777216 + $2*65536 + $3*256 + $4, $5*16777216 + $6*65536 + $7*256 + $8 }')
    [ "$width $height" = "$size $size" ] || fail "the ${size}px icon is ${width}x${height}"
  done
  [ -s "$root/share/icons/hicolor/scalable/apps/tonarik.svg" ] || fail "no scalable icon"
  # Where Help > 目次 looks when the working folder has no help file.
  [ -s "$root/bin/../share/tonarik/help.chm" ] || fail "no help.chm in share/tonarik"

  # Where the program loads its sound output from at the first 再生, with
  # every library it needs found.
  # The PulseAudio one only where the build has it.
  local module name
  for name in tonarik_audio_qt tonarik_audio_pulse; do
    [ "$name" = tonarik_audio_pulse ] && [ ! -e "$build/bin/$name.so" ] && continue
    module=$(find "$root"/lib* -path "*/tonarik/$name.so" 2>/dev/null | head -n 1)
    [ -n "$module" ] || fail "no sound module $name under $root/lib*/tonarik"
    ! ldd "$module" | grep -q 'not found' || fail "the sound module lacks a library: $(ldd "$module")"
  done

  # The tool writes the printed sheet through its PDF module, which it
  # finds from its own folder, so the staged copy works as well.
  printf '1\n' >"$work/code.txt"
  rm -f "$work/sheet.pdf"
  output=$(cd / && "$root/bin/tonarik-convert" --input-encoding utf-8 -o "$work/sheet.pdf" "$work/code.txt" 2>&1) ||
    fail "the installed tool wrote no PDF: $output"
  [ "$(head -c 5 "$work/sheet.pdf")" = "%PDF-" ] || fail "the installed tool's PDF is no PDF"
  # And an audio file through the audio module, loaded only for it.
  rm -f "$work/sound.wav"
  output=$(cd / && "$root/bin/tonarik-convert" --input-encoding utf-8 -o "$work/sound.wav" "$work/code.txt" 2>&1) ||
    fail "the installed tool wrote no audio file: $output"
  [ "$(head -c 4 "$work/sound.wav")" = "RIFF" ] || fail "the installed tool's WAV is no WAV"

  # Still running after a moment means it started and showed its window.
  status=0
  output=$(cd / && QT_QPA_PLATFORM=offscreen timeout 2 "${root%"$prefix"}$exe" 2>&1) || status=$?
  [ "$status" -eq 124 ] || fail "the program ended with status $status: $output"
}

# A prefix with a blank and Japanese in it, so the Exec line must quote.
prefix="$work/インストール 先"
cmake --install "$build" --prefix "$prefix" >/dev/null
check_copy "$prefix" "$prefix"

DESTDIR="$work/stage" cmake --install "$build" --prefix /opt/tonarik-test >/dev/null
check_copy "$work/stage/opt/tonarik-test" /opt/tonarik-test
[ ! -e /opt/tonarik-test ] || fail "the staged install wrote outside DESTDIR"
echo "install test passed"
