#!/usr/bin/env bash
# 演奏 > 歌って入力 live, without a microphone: a PulseAudio server of the
# test's own with a null sink as the default output and a remap source of
# its monitor as the default input (Qt hides bare monitor sources), a
# low-latency stream of silence keeping the idle sink delivering, and a
# rendered melody played into the sink while the dialog records, through
# the program's own PulseAudio input (its recording stream is looked for on
# the server); first a 歌って入力 right after the server restarted, then
# a server killed and one stopped during a recording, each told in the
# dialog. The notes taken must match the offline analysis of the same file.
# Everything is started here and stopped on any way out; skipped (77)
# without PulseAudio.
# Usage: sing_in_e2e_test.sh DRIVER
set -euo pipefail
driver=$1
. "$(dirname "$0")/pulse_test_server.sh"
require_sound_tools pulseaudio pactl pacat paplay

keepalive_pid=
stop_all() {
  [ -n "$keepalive_pid" ] && kill "$keepalive_pid" 2>/dev/null && wait "$keepalive_pid" 2>/dev/null
  stop_pulse_server
}
trap stop_all EXIT

start_pulse_server "module-null-sink sink_name=vsink rate=44100 channels=1" \
  "module-remap-source master=vsink.monitor source_name=vmic"
pactl set-default-sink vsink
pactl set-default-source vmic

start_keepalive() {
  pacat --latency-msec=20 --format=s16le --rate=44100 --channels=1 -d vsink </dev/zero &
  keepalive_pid=$!
}
start_keepalive

# The sound server restarts while the window runs: the next 歌って入力
# records at once, as the next 再生 plays.
mkfifo "$dir/go"
QT_QPA_PLATFORM=offscreen "$driver" reopen <"$dir/go" >"$dir/reopen.out" &
reopen_pid=$!
for _ in $(seq 100); do grep -q closed "$dir/reopen.out" && break; sleep 0.1; done
restart_pulse_server
pactl set-default-sink vsink
pactl set-default-source vmic
echo again >"$dir/go"
wait "$reopen_pid" || true
said=$(tail -n 1 "$dir/reopen.out")
if [ "$said" != opened ]; then
  echo "歌って入力 after the server restarted: $said"
  exit 1
fi
start_keepalive

# The server goes away during a recording (it quits: the connection is cut;
# it is stopped: it no longer answers): the dialog ends the recording and says
# why, within the driver's 15 s.
lose_server() {
  local how=$1 want=$2
  QT_QPA_PLATFORM=offscreen "$driver" lose >"$dir/lose.out" &
  local lose_pid=$!
  for _ in $(seq 150); do grep -q recording "$dir/lose.out" && break; sleep 0.1; done
  kill "-$how" "$pulse_pid"
  wait "$lose_pid" || true
  said=$(tail -n 1 "$dir/lose.out")
  if [ "$said" != "stopped: 録音が途中で止まりました（$want）。" ]; then
    echo "the server $how during a recording: $said"
    exit 1
  fi
}
lose_server STOP 音声サーバーが応えません。
kill -CONT "$pulse_pid"
lose_server TERM 音声サーバーとの接続が切れました。
wait "$pulse_pid" 2>/dev/null || true
wait "$keepalive_pid" 2>/dev/null || true
run_pulse_server
pactl set-default-sink vsink
pactl set-default-source vmic
start_keepalive

"$driver" render "$dir/melody.wav"
# A machine busy with other work can make the server miss its turns, which
# leaves a hole in the recording that no program could avoid; the melody
# must come out right in one of three takes. The melody is played once the
# program's own recording stream is on the server.
play='pactl list source-outputs | grep -q "media.name = \"歌って入力\"" ||
  { echo "the program records through no PulseAudio stream of its own" >&2; exit 1; }
paplay -d vsink "$1"'
for attempt in 1 2 3; do
  if QT_QPA_PLATFORM=offscreen "$driver" sing "$dir/melody.wav" bash -c "$play" - "$dir/melody.wav"; then exit 0; fi
  echo "take $attempt did not come out right"
done
exit 1
