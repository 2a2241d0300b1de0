#!/usr/bin/env bash
# The whole-app quit figures of run-benchmarks.sh, "quit: <case>": SIGTERM → the process gone, the
# slowest of $VESK_BENCH_QUITS runs (3) in each case:
#   idle       the island at rest;
#   mid-flood  2 s into 10,000 Notify calls posted as fast as a client can;
#   reading    while an archive of 20,000 notifications of 8 KB (about 170 MB) is being read, one
#              notification answered meanwhile, then while a clipboard history of about 200 MB is
#              (the clipboard_history rig).
# Each reading line also tells whether the read was still under way at the signal and whether the
# file came through whole (the archive holds its 20,000 records and the one answered; the history
# its size or more). Run as
#   quit.sh <vesk executable> <folder of the rig programs> <work folder>
# on the X server in $DISPLAY; each run has its own session bus, and the script ends what it starts.
set -euo pipefail
vesk=$1
rigs=$2
work=$3/quit
RUNS=${VESK_BENCH_QUITS:-3}
. "$(dirname "${BASH_SOURCE[0]}")/wait-for.sh"
pids=()
trap 'for p in "${pids[@]}"; do kill -KILL "$p" 2>/dev/null || true; done; wait 2>/dev/null || true' EXIT
rm -rf "$work" && mkdir -p "$work"

# A home that has had its tour; `prepare` fills its History folder for the run.
fresh_home() {
  rm -rf "$work/home" && mkdir -p "$work/home/config/vesk" "$work/home/data/vesk/History" && chmod 700 "$work/home"
  printf '{"format":"vesk-defaults","version":1,"values":{"onboarding.done":{"bool":true},"onboarding.takeOverAsked":{"bool":true}}}\n' \
    >"$work/home/config/vesk/defaults.json"
}

# 20,000 of today's notifications with a 4,096-character title and body each, in the archive's format.
make_archive() {
  local created=$(( $(date +%s) - 978307200 ))
  awk -v n=20000 -v t="$created" 'BEGIN {
      text = sprintf("%4096s", ""); gsub(/ /, "x", text)
      printf "["
      for (i = 1; i <= n; i++)
        printf "%s{\"id\":\"notification-%d\",\"title\":\"%s\",\"body\":\"%s\",\"appName\":\"Bench\",\"date\":%d,\"createdAt\":%d,\"seen\":true,\"earlier\":true}",
               (i > 1 ? "," : ""), i, text, text, t, t
      printf "]"
    }' >"$work/archive.json"
}

# run <case>: one launch and one quit; prints "<seconds> <read under way at the signal: yes|no>".
run() {
  local case=$1
  fresh_home
  local history="$work/home/data/vesk/History"
  case $case in
    archive) cp "$work/archive.json" "$history/notifications.json" && chmod 600 "$history/notifications.json" ;;
    history) cp -r "$work/history/." "$history/" ;;
  esac
  rm -f "$work/result"
  dbus-run-session -- bash -c '
    . "$5/wait-for.sh"
    home=$1 vesk=$2 rigs=$3 case=$4 out=$6
    env HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_STATE_HOME="$home/state" \
      XDG_CACHE_HOME="$home/cache" XDG_RUNTIME_DIR="$home" QT_QPA_PLATFORM=xcb VESK_TRACE=1 "$vesk" 2>"$home/trace" >/dev/null &
    app=$!
    trap "kill -KILL $app \$(jobs -p) 2>/dev/null || true" EXIT
    wait_for 120 grep -q "presenter surface → resting" "$home/trace" || { echo "did not start"; exit 1; }
    case $case in
      flood) "$rigs/notify_flood" post 10000 >/dev/null 2>&1 & sleep 2 ;;
      # One answered while the read runs: the last save writes it before the stored records.
      archive) "$rigs/notify_flood" post 1 >/dev/null 2>&1 ;;
    esac
    reading=no
    case $case in
      archive) grep -q "notifications: restored" "$home/trace" || reading=yes ;;
      history) grep -q "clipboard: restored" "$home/trace" || reading=yes ;;
    esac
    start=$EPOCHREALTIME
    kill -TERM "$app"
    wait "$app" || true
    end=$EPOCHREALTIME
    awk -v a="$start" -v b="$end" -v r="$reading" "BEGIN { printf \"%.3f %s\n\", b - a, r }" >"$out"' \
    _ "$work/home" "$vesk" "$rigs" "$case" "$(dirname "${BASH_SOURCE[0]}")" "$work/result" 2>>"$work/session.log" &
  local session=$!
  pids+=($session)
  if ! wait_for 300 test -s "$work/result"; then
    echo "did not quit within 300 s" >"$work/result"
  fi
  wait "$session" 2>/dev/null || true
  cat "$work/result"
}

# measure <label> <case> [check]: the slowest quit of the runs, with what the check says of the last.
measure() {
  local label=$1 case=$2 check=${3:-} slowest="" reads=0 line seconds reading
  for (( i = 1; i <= RUNS; i++ )); do
    line=$(run "$case")
    read -r seconds reading <<<"$line"
    if ! [[ $seconds =~ ^[0-9.]+$ ]]; then
      printf '%-44s %s\n' "quit: $label" "$line"
      return
    fi
    [ "$reading" = yes ] && reads=$((reads + 1))
    slowest=$(awk -v a="${slowest:-0}" -v b="$seconds" 'BEGIN { print (b > a ? b : a) }')
  done
  local note="slowest of $RUNS"
  [ "$case" = archive ] || [ "$case" = history ] && note="$note; still reading at the signal in $reads"
  [ -n "$check" ] && note="$note; $($check)"
  printf '%-44s %10.3f s (%s)\n' "quit: $label" "$slowest" "$note"
}

archive_whole() {
  local kept
  kept=$(grep -o '"id":"notification-' "$work/home/data/vesk/History/notifications.json" 2>/dev/null | wc -l)
  echo "$kept records after, of 20000 + 1"
}
history_whole() {
  local now
  now=$(stat -c %s "$work/home/data/vesk/History/clipboard.json" 2>/dev/null || echo 0)
  [ "$now" -ge "$(stat -c %s "$work/history/clipboard.json")" ] && echo "kept whole" || echo "shrank to $now bytes"
}

make_archive
mkdir -p "$work/history"
"$rigs/clipboard_history" "$work/history" 200 >/dev/null

measure "idle" idle
measure "mid-flood" flood
measure "reading a $(( $(stat -c %s "$work/archive.json") / 1000000 )) MB archive" archive archive_whole
measure "reading a $(du -sm "$work/history" | cut -f1) MB history" history history_whole
rm -rf "$work"
