#!/usr/bin/env bash
# The whole-app music figures of run-benchmarks.sh: the CPU that the app and its now-playing adapter
# take over 10 s while mpv plays (the wings' spectrum moves), then over 10 s once it is paused
# (nothing should tick). Run as
#   app-cpu.sh <vesk executable> <work folder>
# on the X server in $DISPLAY; it starts its own session bus and mpv, and ends them.
set -euo pipefail
vesk=$1
work=$2
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ] || [ -z "${VESK_MUSIC_BENCH_INNER:-}" ]; then
  exec dbus-run-session -- env VESK_MUSIC_BENCH_INNER=1 bash "$0" "$@"
fi
home="$work/music-home"
mkdir -p "$home"
export HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_STATE_HOME="$home/state" \
  XDG_CACHE_HOME="$home/cache" XDG_RUNTIME_DIR="$home"
chmod 700 "$home"
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; wait 2>/dev/null || true' EXIT

# Ten seconds of silence at 8 kHz, looped.
ffmpeg -loglevel error -y -f lavfi -i anullsrc=r=8000:cl=mono -t 10 "$home/song.wav"
mpv --no-video --ao=null --loop=inf --no-terminal "$home/song.wav" >/dev/null 2>&1 &
pids+=($!)
# A run that has had its tour, so no welcome card moves on the island.
mkdir -p "$home/config/vesk"
printf '{"format":"vesk-defaults","version":1,"values":{"onboarding.done":{"bool":true},"onboarding.takeOverAsked":{"bool":true}}}\n' \
  >"$home/config/vesk/defaults.json"
QT_QPA_PLATFORM=xcb VESK_TRACE=1 "$vesk" 2>"$home/trace" >/dev/null &
app=$!
pids+=($app)
traced() { grep -q "$1" "$home/trace"; }
for (( i = 0; i < 300; i++ )); do traced "music:active" && break; sleep 0.1; done
traced "music:active" || { echo "the music did not show on the island"; cat "$home/trace"; exit 1; }
adapter=$(pgrep -f -x "$home/data/vesk/vesk-nowplaying stream --debounce=60" | head -n1)
sleep 3 # the announcement settles into the wings
ticks() { local sum=0; for p in "$@"; do sum=$(( sum + $(awk '{ sub(/.*\) /, ""); print $12 + $13 }' "/proc/$p/stat") )); done; echo "$sum"; }
hz=$(getconf CLK_TCK)

before=$(ticks "$app" "$adapter")
sleep 10
after=$(ticks "$app" "$adapter")
printf '%-44s %10.2f %% of one core\n' "playing, spectrum moving: app + adapter CPU" \
  "$(awk -v t="$(( after - before ))" -v hz="$hz" 'BEGIN { print 100 * t / (10 * hz) }')"

playerctl -p mpv pause
for (( i = 0; i < 100; i++ )); do [ "$(playerctl -p mpv status 2>/dev/null)" = Paused ] && break; sleep 0.1; done
sleep 3 # the report arrives and the spectrum comes to rest
before=$(ticks "$app" "$adapter")
sleep 10
after=$(ticks "$app" "$adapter")
printf '%-44s %10d ticks (%s per second)\n' "paused player: app + adapter CPU over 10 s" "$(( after - before ))" "$hz"
