#!/usr/bin/env bash
# One whole-app figure of run-benchmarks.sh: the CPU ticks that the app and its now-playing adapter
# take over 10 s while a paused mpv is the system's player. Run as
#   bench-music-idle.sh <vesk executable> <work folder>
# on the X server in $DISPLAY; it starts its own session bus and mpv, and ends them.
set -euo pipefail
vesk=$1
work=$2
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ] || [ -z "${VESK_MUSIC_IDLE_INNER:-}" ]; then
  exec dbus-run-session -- env VESK_MUSIC_IDLE_INNER=1 bash "$0" "$@"
fi
home="$work/music-home"
mkdir -p "$home"
export HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_STATE_HOME="$home/state" \
  XDG_CACHE_HOME="$home/cache" XDG_RUNTIME_DIR="$home"
chmod 700 "$home"
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; wait 2>/dev/null || true' EXIT

# A second of silence at 8 kHz, paused from the start.
ffmpeg -loglevel error -y -f lavfi -i anullsrc=r=8000:cl=mono -t 1 "$home/song.wav"
mpv --no-video --ao=null --loop=inf --pause --no-terminal "$home/song.wav" >/dev/null 2>&1 &
pids+=($!)
QT_QPA_PLATFORM=xcb VESK_TRACE=1 "$vesk" 2>"$home/trace" >/dev/null &
app=$!
pids+=($app)
for (( i = 0; i < 300; i++ )); do
  grep -q "music source → SystemNowPlayingProvider" "$home/trace" && break
  sleep 0.1
done
grep -q "music source → SystemNowPlayingProvider" "$home/trace" || { echo "the app did not follow mpv"; cat "$home/trace"; exit 1; }
adapter=$(pgrep -f -x "$home/data/vesk/vesk-nowplaying stream --debounce=60" | head -n1)
sleep 2 # the launch settles
ticks() { local sum=0; for p in "$@"; do sum=$(( sum + $(awk '{ sub(/.*\) /, ""); print $12 + $13 }' "/proc/$p/stat") )); done; echo "$sum"; }
before=$(ticks "$app" "$adapter")
sleep 10
after=$(ticks "$app" "$adapter")
printf '%-44s %10d ticks (%s per second)\n' "paused player: app + adapter CPU over 10 s" "$(( after - before ))" "$(getconf CLK_TCK)"
