#!/usr/bin/env bash
# The whole-app figures of run-benchmarks.sh under the combined load: 10,000 Notify calls posted as
# fast as a client can, a Downloads folder of 100,000 files with a download growing in it, and a
# clipboard owner that never answers, while another connection asks GetServerInformation every
# 0.25 s. Prints the longest of those replies (the bus side answers on a thread of its own), the
# main thread's longest stall (its longest turn of the loop, from the "main loop: a turn took"
# lines the app writes for turns of 100 ms or more), how long until the last notification was
# listed, whether the watchdog wrote a hang file, the notifications the archive holds afterwards,
# and the resident memory. Run as
#   flood.sh <vesk executable> <folder of the rig programs> <work folder>
# on the X server in $DISPLAY; it starts its own session bus and ends what it starts.
set -euo pipefail
vesk=$1
rigs=$2
work=$3
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ] || [ -z "${VESK_FLOOD_BENCH_INNER:-}" ]; then
  exec dbus-run-session -- env VESK_FLOOD_BENCH_INNER=1 bash "$0" "$@"
fi
count=${VESK_FLOOD_COUNT:-10000}
# Characters of each summary and body (the server keeps at most 4,096); unset: a few words.
length=${VESK_FLOOD_TEXT_LENGTH:-}
tag=flood
[ -n "$length" ] && tag="flood of $length-char texts"
home="$work/flood-home${length:+-$length}"
mkdir -p "$home/config/vesk" "$home/Downloads"
chmod 700 "$home"
export HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_STATE_HOME="$home/state" \
  XDG_CACHE_HOME="$home/cache" XDG_RUNTIME_DIR="$home"
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; wait 2>/dev/null || true' EXIT
. "$(dirname "${BASH_SOURCE[0]}")/wait-for.sh"

printf '{"format":"vesk-defaults","version":1,"values":{"onboarding.done":{"bool":true},"onboarding.takeOverAsked":{"bool":true}}}\n' \
  >"$home/config/vesk/defaults.json"
( cd "$home/Downloads" && seq -f 'file %06g.bin' 1 100000 | xargs -d '\n' touch )
"$rigs/clipboard_owner" silent >/dev/null &
pids+=($!)

QT_QPA_PLATFORM=xcb VESK_TRACE=1 "$vesk" 2>"$home/trace" >/dev/null &
app=$!
pids+=($app)
wait_for 120 grep -q "presenter surface → resting" "$home/trace" || { echo "flood: vesk did not start"; tail -20 "$home/trace"; exit 1; }
rss() { awk '/^VmRSS:/ { printf "%.0f", $2 / 1024 }' "/proc/$app/status"; }
hwm() { awk '/^VmHWM:/ { printf "%.0f", $2 / 1024 }' "/proc/$app/status"; }
before=$(rss)

# The download grows while everything else happens.
( while :; do head -c 65536 /dev/zero >>"$home/Downloads/big.iso.part"; sleep 0.3; done ) >/dev/null &
grower=$!
pids+=($grower)
mkfifo "$home/probe-input"
"$rigs/notify_flood" probe 250 <"$home/probe-input" >"$home/probe" &
probe=$!
pids+=($probe)
exec 7>"$home/probe-input"

started=$EPOCHREALTIME
traced=$(wc -l <"$home/trace")
NOTIFY_FLOOD_TEXT_LENGTH=$length "$rigs/notify_flood" post "$count" >"$home/post"
posted=$EPOCHREALTIME
# The live list's announcements name the newest 100 after the count of the rest (the download
# counts too).
listed() {
  local line; line=$(grep 'activities → … ' "$home/trace" | tail -n 1)
  [ -n "$line" ] || { echo 0; return; }
  echo $(( $(sed -n 's/.*activities → … \([0-9]*\) before.*/\1/p' <<<"$line") + $(grep -o 'notification-' <<<"$line" | wc -l) ))
}
listed_all() { [ "$(listed)" -ge "$count" ]; }
wait_for 300 listed_all || true
listed=$EPOCHREALTIME
peak=$(rss)
sleep 10 # the beats of the last ones: shown, held, back, out of the notch
after=$(rss)
highest=$(hwm)
exec 7>&-
wait "$probe" || true

kill "$grower"
kill -TERM "$app"
quit="in time"
if ! wait_for 60 bash -c "! kill -0 $app 2>/dev/null"; then
  quit="not within 60 s: killed"
  kill -KILL "$app" 2>/dev/null || true
fi
wait "$app" 2>/dev/null || true
stored=$(grep -o '"earlier":false' "$home/data/vesk/History/notifications.json" 2>/dev/null | wc -l)
hang=$(ls "$home/state/vesk/logs" 2>/dev/null | grep -c '^hang-' || true)

read -r _ longest _ calls _ unanswered <"$home/probe"
stall=$(tail -n +"$((traced + 1))" "$home/trace" | sed -n 's/.*main loop: a turn took \([0-9]*\) ms$/\1/p' | sort -n | tail -n 1)
printf '%-44s %10s ms (%s calls, %s unanswered)\n' "$tag: longest GetServerInformation reply" "$longest" "$calls" "$unanswered"
printf '%-44s %10s ms\n' "$tag: longest main-thread stall" "${stall:-< 100}"
printf '%-44s %10.1f s (%s)\n' "$tag: $count Notify calls answered" "$(awk -v a="$started" -v b="$posted" 'BEGIN { print b - a }')" "$(cat "$home/post")"
printf '%-44s %10.1f s (%s live)\n' "$tag: until the last notification was listed" "$(awk -v a="$started" -v b="$listed" 'BEGIN { print b - a }')" "$(listed)"
printf '%-44s %10s\n' "$tag: hang files written" "$hang"
printf '%-44s %10s of %s (quit %s)\n' "$tag: notifications in the archive" "$stored" "$count" "$quit"
printf '%-44s %10s MiB before, %s MiB when listed, %s MiB 10 s later (highest %s MiB)\n' "$tag: resident memory" "$before" "$peak" "$after" "$highest"
