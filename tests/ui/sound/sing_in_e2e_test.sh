#!/usr/bin/env bash
# 演奏 > 歌って入力 live, without a microphone: a PulseAudio server of the
# test's own with a null sink as the default output and a remap source of
# its monitor as the default input (Qt hides bare monitor sources), a
# low-latency stream of silence keeping the idle sink delivering, and a
# rendered melody played into the sink while the dialog records; first a
# 歌って入力 right after the server restarted. The notes
# taken must match the offline analysis of the same file. Everything is
# started here and stopped on any way out; skipped (77) without PulseAudio.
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

pacat --latency-msec=20 --format=s16le --rate=44100 --channels=1 -d vsink </dev/zero &
keepalive_pid=$!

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
pacat --latency-msec=20 --format=s16le --rate=44100 --channels=1 -d vsink </dev/zero &
keepalive_pid=$!

"$driver" render "$dir/melody.wav"
# A machine busy with other work can make the server miss its turns, which
# leaves a hole in the recording that no program could avoid; the melody
# must come out right in one of three takes.
for attempt in 1 2 3; do
  if QT_QPA_PLATFORM=offscreen "$driver" sing "$dir/melody.wav" paplay -d vsink "$dir/melody.wav"; then exit 0; fi
  echo "take $attempt did not come out right"
done
exit 1
