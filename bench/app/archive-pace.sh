#!/usr/bin/env bash
# Whether the archive keeps pace with a flood of long notifications: 20,000 Notify calls posted as
# fast as a client can, the app killed (SIGKILL, no last save) 20 s after the first was sent; of
# the notifications answered more than 5 s before the kill, how many the archive does not hold, and
# the oldest of those. Run once with texts of a few words and once with a summary and a body of
# 2,048 characters each, so the two paces compare. Run as
#   archive-pace.sh <vesk executable> <folder of the rig programs> <work folder>
# on the X server in $DISPLAY; it starts its own session bus and ends what it starts.
set -euo pipefail
vesk=$1
rigs=$2
work=$3
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ] || [ -z "${VESK_PACE_BENCH_INNER:-}" ]; then
  exec dbus-run-session -- env VESK_PACE_BENCH_INNER=1 bash "$0" "$@" 2>/dev/null
fi
. "$(dirname "${BASH_SOURCE[0]}")/wait-for.sh"
count=${VESK_PACE_COUNT:-20000}
killAfter=${VESK_PACE_KILL_AFTER:-20}

# run <label> <text length, empty for a few words>
run() {
  local label=$1 length=$2
  local home="$work/pace-home-${length:-short}"
  rm -rf "$home" && mkdir -p "$home/config/vesk" && chmod 700 "$home"
  printf '{"format":"vesk-defaults","version":1,"values":{"onboarding.done":{"bool":true},"onboarding.takeOverAsked":{"bool":true}}}\n' \
    >"$home/config/vesk/defaults.json"
  HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_STATE_HOME="$home/state" \
    XDG_CACHE_HOME="$home/cache" XDG_RUNTIME_DIR="$home" QT_QPA_PLATFORM=xcb VESK_TRACE=1 "$vesk" 2>"$home/trace" >/dev/null &
  local app=$!
  if ! wait_for 120 grep -q "presenter surface → resting" "$home/trace"; then
    echo "archive pace: vesk did not start"
    kill -KILL "$app" 2>/dev/null || true
    return 1
  fi
  NOTIFY_FLOOD_TEXT_LENGTH=$length "$rigs/notify_flood" post "$count" 32 "$home/answers" >/dev/null 2>&1 &
  local poster=$!
  sleep "$killAfter"
  local killed=$EPOCHREALTIME
  kill -KILL "$app"
  wait "$app" 2>/dev/null || true
  kill "$poster" 2>/dev/null || true
  wait "$poster" 2>/dev/null || true
  # Titles begin "Flood <n>"; the answers file holds "<n> <milliseconds since 1970>".
  grep -o '"title":"Flood [0-9]*' "$home/data/vesk/History/notifications.json" 2>/dev/null | sed 's/.*Flood //' | sort -n >"$home/kept" || true
  local before=$(awk -v k="$killed" 'BEGIN { printf "%.0f", (k - 5) * 1000 }')
  awk -v before="$before" '$2 <= before { print $1, $2 }' "$home/answers" | sort -k1,1n >"$home/due"
  local lost oldest
  lost=$(join -v1 <(sort -k1,1 "$home/due") <(sort "$home/kept") | wc -l)
  oldest=$(join -v1 <(sort -k1,1 "$home/due") <(sort "$home/kept") |
    awk -v k="$killed" 'BEGIN { m = 0 } { a = k - $2 / 1000; if (a > m) m = a } END { printf "%.1f", m }')
  printf '%-44s %10s of %s answered 5 s before the kill missing (oldest %s s before it; %s answered in all)\n' \
    "archive pace, $label: kill -9 after ${killAfter} s" "$lost" "$(wc -l <"$home/due")" "$oldest" "$(wc -l <"$home/answers")"
}

run "a few words" ""
run "2,048-char texts" 2048
