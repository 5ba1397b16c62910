#!/usr/bin/env bash
# The melody played by the main window through the system's audio output
# into a PulseAudio server of the test's own with a null sink, recorded
# from the sink's monitor and checked pitch by pitch: at the first play,
# after a very long code, after the server restarted between two plays and
# after it went away or stopped answering in the middle of one; and what
# the window says where no server is. Everything is started here and
# stopped on any way out; skipped (77) without PulseAudio.
# Usage: sound_e2e_test.sh DRIVER
set -euo pipefail
driver=$1

. "$(dirname "$0")/pulse_test_server.sh"
require_sound_tools pulseaudio parecord pactl

recorder_pid= serve_pid=
stop_all() {
  [ -n "$serve_pid" ] && kill "$serve_pid" 2>/dev/null && wait "$serve_pid" 2>/dev/null
  [ -n "$recorder_pid" ] && kill "$recorder_pid" 2>/dev/null && wait "$recorder_pid" 2>/dev/null
  stop_pulse_server
}
trap stop_all EXIT

# At the debug level the server logs every underrun of a stream.
PULSE_TEST_LOG_LEVEL=debug
start_pulse_server "module-null-sink sink_name=ci rate=44100 channels=1"

# An idle null sink wakes late: the recorder runs and delivers before the
# melody starts.
start_recorder() {
  rm -f "$dir/capture.raw"
  parecord --raw --latency-msec=5 -d ci.monitor --format=s16le --rate=44100 --channels=1 "$dir/capture.raw" &
  recorder_pid=$!
  for _ in $(seq 100); do [ -s "$dir/capture.raw" ] && break; sleep 0.1; done
  [ -s "$dir/capture.raw" ] || { echo "the recorder captured nothing"; return 1; }
}
stop_recorder() {
  kill "$recorder_pid"; wait "$recorder_pid" 2>/dev/null || true
  recorder_pid=
}

# A machine busy with other work can make the server or the recorder miss
# their turn, which leaves a hole in the recording that no program could
# avoid; the melody must come out right in one of three plays of PLAY (a
# function that plays it once while the recorder runs).
heard_in_three() {
  local attempt
  for attempt in 1 2 3; do
    start_recorder || return 1
    if "$1"; then
      sleep 0.3
      stop_recorder
      "$driver" check "$dir/capture.raw" && return 0
    else
      stop_recorder
    fi
    echo "play $attempt did not come out right"
  done
  return 1
}

# One program, one play: the first 再生 loads the sound output.
play_once() { QT_QPA_PLATFORM=offscreen "$driver" play; }
heard_in_three play_once || exit 1

# One window for several plays: commands on its standard input, answers
# on its standard output.
mkfifo "$dir/commands"
QT_QPA_PLATFORM=offscreen "$driver" serve <"$dir/commands" >"$dir/answers" &
serve_pid=$!
exec 3>"$dir/commands"
answered=0
send() { echo "$1" >&3; }
# Waits for the next answer (one line) and puts it in $said; not in a
# subshell, which would lose the count of answers read.
answer() {
  for _ in $(seq 600); do
    [ "$(wc -l <"$dir/answers")" -gt "$answered" ] && break
    sleep 0.1
  done
  answered=$((answered + 1))
  said=$(sed -n "${answered}p" "$dir/answers")
}
ask() { send "$1"; answer; }
finish() {
  echo quit >&3; exec 3>&-
  wait "$serve_pid" 2>/dev/null || true
  serve_pid=
}
play_short() {
  ask short
  [ "$said" = finished ] || { echo "short melody: $said"; return 1; }
}
underruns() { grep -c "nderrun" "$dir/pulse.log" || true; }

failures=0
fail() { echo "$1"; failures=$((failures + 1)); }
heard_in_three play_short || fail "the first play of the window was not heard right"

# No server where the program looks: the window says so, in the words of
# the output that found none.
said=$(PULSE_SERVER=unix:$dir/none QT_QPA_PLATFORM=offscreen "$driver" play 2>&1 >/dev/null || true)
case $said in
  *"warning shown: 音を出す装置が見つかりません。"*"音声サーバーが動いていません。"*) ;;
  *) fail "without a server: $said" ;;
esac

# A long code (600,000 notes) for 3 s, the window busy with its highlight
# in a huge text meanwhile: the server's count of underruns, then a short
# one that must come out clean.
before=$(underruns)
ask "long 600000 3"
[ "$said" = stopped ] || fail "long code: $said"
# The server logs the end of each underrun, the stream's start among them.
echo "underruns while the long code played: $(($(underruns) - before)) (its start is one)"
heard_in_three play_short || fail "after the long code the short one was not heard right"

# The server goes away and comes back between two plays: the next play is
# heard.
restart_pulse_server
heard_in_three play_short || fail "after the server's restart the melody was not heard right"

# The server goes away in the middle of a play: the window says so, and
# the next play, on the server started again, is heard.
send "long 1000 10"
sleep 2
restart_pulse_server
answer
case $said in
  "warning: 音が途中で止まりました。 音声サーバーとの接続が切れました。") ;;
  *) fail "the server went away in the middle of a play: $said" ;;
esac
heard_in_three play_short || fail "after the server went away in a play the next one was not heard right"

# The server stops answering between two plays (a stopped process, its
# socket still open): the next 再生 gives up after a few seconds and says
# so rather than freeze the window; once the server answers again, a play
# is heard.
kill -STOP "$pulse_pid"
stopped_at=$(date +%s%N)
ask short
kill -CONT "$pulse_pid"
echo "the window answered after $(( ($(date +%s%N) - stopped_at) / 1000000 )) ms (the output waits 3 s for the server)"
case $said in
  "warning: "*"音声サーバーが応えません。"*) ;;
  *) fail "a server that does not answer: $said" ;;
esac
heard_in_three play_short || fail "after the server answered again the melody was not heard right"

# The server stops answering in the middle of a play: the highlight stops
# with the server's clock, which stopped with it, and the window says so
# within a few seconds, long before the play's own stop after 10 s.
send "long 1000 10"
sleep 2
kill -STOP "$pulse_pid"
stopped_at=$(date +%s%N)
answer
echo "the window told of the stopped server after $(( ($(date +%s%N) - stopped_at) / 1000000 )) ms (it waits 2 s for an answer)"
kill -CONT "$pulse_pid"
case $said in
  "warning: 音が途中で止まりました。 音声サーバーが応えません。") ;;
  *) fail "the server stopped answering in the middle of a play: $said" ;;
esac
heard_in_three play_short || fail "after the server answered again in a play the next one was not heard right"
finish
exit $((failures > 0))
