# Sourced by the tests that need a sound server: a PulseAudio server of the
# test's own, in a temporary folder, with nothing of the user's own sound
# setup and no server started on demand.
#   require_sound_tools TOOL...   exits 77 (skipped) when one is missing
#   start_pulse_server MODULE...  starts it with each module loaded; $dir is
#                                 its folder, and PULSE_SERVER points at it
#   restart_pulse_server          stops it and starts it again in $dir,
#                                 as a user's sound server restarts
#   stop_pulse_server             stops it and removes $dir (for the
#                                 test's own EXIT trap)
# PULSE_TEST_LOG_LEVEL (notice unless set) is the server's log level; its
# log is $dir/pulse.log.

require_sound_tools() {
  local tool
  for tool in "$@"; do
    if ! command -v "$tool" >/dev/null; then
      echo "$tool is not installed (Debian packages pulseaudio, pulseaudio-utils): skipped"
      exit 77
    fi
  done
}

dir=
pulse_pid=
pulse_loads=()

start_pulse_server() {
  dir=$(mktemp -d)
  export HOME=$dir XDG_RUNTIME_DIR=$dir/runtime XDG_CONFIG_HOME=$dir/config PULSE_RUNTIME_PATH=$dir/pulse
  mkdir -m 700 "$XDG_RUNTIME_DIR" "$XDG_CONFIG_HOME" "$PULSE_RUNTIME_PATH"
  echo "autospawn = no" >"$dir/client.conf"
  export PULSE_CLIENTCONFIG=$dir/client.conf
  export PULSE_SERVER=unix:$dir/native
  local module
  pulse_loads=()
  for module in "$@"; do pulse_loads+=("--load=$module"); done
  run_pulse_server
}

run_pulse_server() {
  pulseaudio -n --daemonize=no --exit-idle-time=-1 --disallow-exit --use-pid-file=no \
    --log-level="${PULSE_TEST_LOG_LEVEL:-notice}" "${pulse_loads[@]}" \
    --load="module-native-protocol-unix socket=$dir/native auth-anonymous=1" >>"$dir/pulse.log" 2>&1 &
  pulse_pid=$!
  for _ in $(seq 100); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
  if ! pactl info >/dev/null 2>&1; then
    echo "the PulseAudio server did not start:"; cat "$dir/pulse.log"; exit 1
  fi
}

restart_pulse_server() {
  kill "$pulse_pid"; wait "$pulse_pid" 2>/dev/null || true
  run_pulse_server
}

stop_pulse_server() {
  # A server a test has stopped (SIGSTOP) would hold its SIGTERM until continued.
  [ -n "$pulse_pid" ] && kill -CONT "$pulse_pid" 2>/dev/null
  [ -n "$pulse_pid" ] && kill "$pulse_pid" 2>/dev/null && wait "$pulse_pid" 2>/dev/null
  [ -n "$dir" ] && rm -rf "$dir"
  return 0
}
