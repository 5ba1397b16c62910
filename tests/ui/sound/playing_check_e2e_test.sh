#!/usr/bin/env bash
# 演奏 > 電話機の演奏を確かめる live, without a microphone or a phone: a
# PulseAudio server of the test's own with a null sink as the default output
# and a remap source of its monitor as the default input, a low-latency
# stream of silence keeping the idle sink delivering, and the phone's
# playing of the code with one slip, through a speaker's band, a room and
# noise, played into the sink once 録音 is pressed. The slip must be the one difference listed. Everything is started
# here and stopped on any way out; skipped (77) without PulseAudio.
# Usage: playing_check_e2e_test.sh DRIVER
set -euo pipefail
driver=$1
. "$(dirname "$0")/pulse_test_server.sh"
require_sound_tools pulseaudio pactl pacat paplay sox soxi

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

"$driver" render "$dir/dry.wav"
# As a microphone hears a phone: the small speaker's band, a small room and
# noise some 25 dB under the melody.
sox "$dir/dry.wav" "$dir/room.wav" highpass -1 400 lowpass -1 5000 reverb 15 50 8 100 0 0 norm -6 pad 0.3 0
sox -R -n -r 44100 -c 1 "$dir/noise.wav" synth "$(soxi -D "$dir/room.wav")" pinknoise vol 0.02
sox -m "$dir/room.wav" "$dir/noise.wav" -b 16 "$dir/phone.wav"
# A machine busy with other work can make the server miss its turns, which
# leaves a hole in the recording that no program could avoid; the slip must
# be found in one of three takes.
for attempt in 1 2 3; do
  if QT_QPA_PLATFORM=offscreen "$driver" check paplay -d vsink "$dir/phone.wav"; then exit 0; fi
  echo "take $attempt did not come out right"
done
exit 1
