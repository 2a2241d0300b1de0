#!/usr/bin/env bash
# The whole-app launch figures of run-benchmarks.sh over a clipboard history of about 200 MB (long
# texts at the day's limit and large pictures, written by the clipboard_history rig in the store's
# own format): launch → the island window mapped, launch → the first answer to GetServerInformation,
# and launch → the history read ("clipboard: restored …"), best of $VESK_BENCH_STARTS runs (3). Run as
#   big-history.sh <vesk executable> <folder of the rig programs> <work folder>
# on the X server in $DISPLAY; each run has its own session bus, and the script ends what it starts.
set -euo pipefail
vesk=$1
rigs=$2
work=$3/big-history
RUNS=${VESK_BENCH_STARTS:-3}
gdbus=$(command -v gdbus) || { echo "200 MB history: gdbus not installed, no figure"; exit 0; }
xdotool=$(command -v xdotool) || { echo "200 MB history: xdotool not installed, no figure"; exit 0; }
. "$(dirname "${BASH_SOURCE[0]}")/wait-for.sh"
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; wait 2>/dev/null || true' EXIT

home="$work/home"
rm -rf "$work" && mkdir -p "$home/config/vesk" && chmod 700 "$home"
printf '{"format":"vesk-defaults","version":1,"values":{"onboarding.done":{"bool":true},"onboarding.takeOverAsked":{"bool":true}}}\n' \
  >"$home/config/vesk/defaults.json"
"$rigs/clipboard_history" "$home/data/vesk/History" 200 >/dev/null
size=$(du -sm "$home/data/vesk/History" | cut -f1)

# stamp <file> <command...>: writes the moment the command first succeeds (retried at once) to the file.
stamp() {
  local file=$1; shift
  until "$@" >/dev/null 2>&1; do sleep 0.01; done
  echo "$EPOCHREALTIME" >"$file"
}
# Asked only once the name has an owner: a call before then would have the bus start another server
# that is installed to be activated (dunst), which then holds the name.
answers() {
  "$gdbus" call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
    --method org.freedesktop.DBus.NameHasOwner org.freedesktop.Notifications | grep -q true &&
  "$gdbus" call --session --timeout 60 --dest org.freedesktop.Notifications --object-path /org/freedesktop/Notifications \
    --method org.freedesktop.Notifications.GetServerInformation | grep -q "'vesk'"; }
mapped() { [ -n "$("$xdotool" search --onlyvisible --name 'vesk island' 2>/dev/null)" ]; }
export -f stamp answers mapped
export gdbus xdotool

best() { awk -v a="${1:-1e9}" -v b="$2" 'BEGIN { print (b < a ? b : a) }'; }
best_map="" best_answer="" best_read=""
for (( run = 1; run <= RUNS; run++ )); do
  rm -f "$work/started" "$work/mapped" "$work/answered" "$work/read" "$home/trace"
  # The session bus first, so its start is not counted; the app and the two watchers then start together.
  dbus-run-session -- bash -c '
    trap "kill \$(jobs -p) 2>/dev/null || true" EXIT
    env HOME="$1" XDG_CONFIG_HOME="$1/config" XDG_DATA_HOME="$1/data" XDG_STATE_HOME="$1/state" XDG_CACHE_HOME="$1/cache" \
      XDG_RUNTIME_DIR="$1" QT_QPA_PLATFORM=xcb VESK_TRACE=1 "$2" 2>"$1/trace" >/dev/null &
    app=$!
    echo "$EPOCHREALTIME" >"$3/started"
    stamp "$3/answered" answers &
    stamp "$3/mapped" mapped &
    while ! grep -q "clipboard: restored" "$1/trace" 2>/dev/null; do
      kill -0 "$app" 2>/dev/null || exit 1
      sleep 0.02
    done
    echo "$EPOCHREALTIME" >"$3/read"
    wait_until() { while [ ! -s "$1" ]; do sleep 0.02; done; }
    wait_until "$3/answered"; wait_until "$3/mapped"
    kill -TERM "$app"; wait "$app" || true' _ "$home" "$vesk" "$work" 2>>"$work/session.log" &
  session=$!
  pids+=($session)
  if ! wait_for 180 test -s "$work/read" -a -s "$work/answered" -a -s "$work/mapped"; then
    echo "200 MB history: the app did not answer, show its island and read the history within 180 s"; tail -20 "$home/trace"; exit 1
  fi
  wait "$session" || true
  started=$(cat "$work/started")
  took() { awk -v a="$started" -v b="$(cat "$1")" 'BEGIN { print b - a }'; }
  best_map=$(best "$best_map" "$(took "$work/mapped")")
  best_answer=$(best "$best_answer" "$(took "$work/answered")")
  best_read=$(best "$best_read" "$(took "$work/read")")
done
label="$size MB clipboard history: launch →"
printf '%-44s %10.3f s (best of %d)\n' "$label island window mapped" "$best_map" "$RUNS"
printf '%-44s %10.3f s (best of %d)\n' "$label GetServerInformation answered" "$best_answer" "$RUNS"
printf '%-44s %10.3f s (best of %d)\n' "$label history read" "$best_read" "$RUNS"
