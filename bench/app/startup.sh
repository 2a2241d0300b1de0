#!/usr/bin/env bash
# The whole-app start-up, memory and idle figures of run-benchmarks.sh, on a desktop like a user's:
# its own Xvfb at 1440 × 900, a PulseAudio daemon with a null sink, a private session bus per run,
# and the settings of a run that has had its tour. Run as
#   startup.sh <vesk executable> <work folder>
# Prints, for the app as it comes and for the app with every subsystem the settings can switch off
# switched off: launch → island window mapped (best of 5), resident and anonymous memory at 3, 10
# and 30 s, idle CPU ticks per thread over 60 s after the text-recognition warm-up, and the wakes of
# the main thread in that minute. Then CopyQ's start, measured the same way, when it is installed.
set -euo pipefail
vesk=$1
work=$2/startup
RUNS=${VESK_BENCH_STARTS:-5}
IDLE_SECONDS=${VESK_BENCH_IDLE_SECONDS:-60}
IDLE_FROM=20 # the warm-up runs 15 s after launch
mkdir -p "$work"
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; wait 2>/dev/null || true' EXIT

. "$(dirname "${BASH_SOURCE[0]}")/wait-for.sh"

Xvfb -displayfd 1 -screen 0 1440x900x24 -nolisten tcp >"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
wait_for 30 grep -q . "$work/display" || { echo "Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"

# The sound server every desktop session has, with a null sink as its default.
mkdir -p "$work/pulse/run" "$work/pulse/home" && chmod 700 "$work/pulse/run"
XDG_RUNTIME_DIR="$work/pulse/run" HOME="$work/pulse/home" pulseaudio -n --daemonize=no --exit-idle-time=-1 \
  -L "module-native-protocol-unix auth-anonymous=1" -L "module-null-sink sink_name=vesk_bench" >"$work/pulse.log" 2>&1 &
pids+=($!)
export PULSE_SERVER="unix:$work/pulse/run/pulse/native"
wait_for 30 pactl get-default-sink >/dev/null 2>&1 || { echo "pulseaudio did not start"; cat "$work/pulse.log"; exit 1; }

# Every window mapped on the screen, stamped with the time it was seen.
stdbuf -oL xev -root -event substructure 2>/dev/null |
  while IFS= read -r line; do printf '%s %s\n' "$EPOCHREALTIME" "$line"; done >"$work/x-events" &
pids+=($!)
sleep 0.5 # let xev select its events before anything starts

# mapped_after <first line> <create pattern>: the time of the first MapNotify, after that line of the
# event log, of a window whose CreateNotify matched the pattern (any window: an empty pattern).
# xev writes an event over two lines: "CreateNotify event, ..." then "parent <root>, window <id>,
# ..., width <w>, height <h>"; "MapNotify event, ..." then "event <root>, window <id>, ...".
mapped_after() {
  awk -v from="$1" -v pat="$2" '
    NR < from { next }
    /CreateNotify/ { c = 1; next }
    c { c = 0; if (index($0, pat)) for (i = 1; i <= NF; i++) if ($i == "window") want[$(i + 1)] = 1; next }
    /MapNotify/ { m = 1; next }
    m { m = 0; for (i = 1; i <= NF; i++) if ($i == "window" && (pat == "" || ($(i + 1) in want))) { print $1; exit } }' "$work/x-events" | grep .
}

# seed <home> <extra settings>: a home whose settings are those of a run that has had its tour.
seed() {
  rm -rf "$1" && mkdir -p "$1/config/vesk" && chmod 700 "$1"
  printf '{"format":"vesk-defaults","version":1,"values":{"onboarding.done":{"bool":true},"onboarding.takeOverAsked":{"bool":true}%s}}\n' \
    "$2" >"$1/config/vesk/defaults.json"
}

# in_home <command...>: runs the command with the private home's folders.
in_home() { env HOME="$work/home" XDG_CONFIG_HOME="$work/home/config" XDG_DATA_HOME="$work/home/data" \
  XDG_STATE_HOME="$work/home/state" XDG_CACHE_HOME="$work/home/cache" XDG_RUNTIME_DIR="$work/home" QT_QPA_PLATFORM=xcb "$@"; }

# launch <home> <program> [args...]: starts the program on a private session bus; sets $app to its pid.
launch() {
  local home=$1; shift
  dbus-run-session -- env HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" \
    XDG_STATE_HOME="$home/state" XDG_CACHE_HOME="$home/cache" XDG_RUNTIME_DIR="$home" QT_QPA_PLATFORM=xcb \
    "$@" 2>"$home/stderr" >/dev/null &
  local session=$!
  pids+=($session)
  local name; name=$(basename "${@: -1}")
  wait_for 30 pgrep -P "$session" -x "${name:0:15}" >/dev/null || { echo "$name did not start"; cat "$home/stderr"; exit 1; }
  app=$(pgrep -P "$session" -x "${name:0:15}")
}

finish() { # ends $app and waits until it is gone (the next copy would meet its lock)
  kill -TERM "$app" 2>/dev/null || true
  wait_for 30 bash -c "! kill -0 $app 2>/dev/null" || kill -KILL "$app" 2>/dev/null || true
  wait_for 10 bash -c "! kill -0 $app 2>/dev/null" || true
}

# best_start <label> <create pattern> <settings> <program...>: prints the best of $RUNS starts.
best_start() {
  local label=$1 pattern=$2 settings=$3; shift 3
  local best=""
  for (( run = 1; run <= RUNS; run++ )); do
    seed "$work/home" "$settings"
    local from; from=$(( $(wc -l <"$work/x-events") + 1 ))
    local started=$EPOCHREALTIME
    launch "$work/home" "$@"
    if ! wait_for 60 mapped_after "$from" "$pattern" >/dev/null; then
      echo "$label: no window mapped within 60 s"; cat "$work/home/stderr"; finish; return 1
    fi
    local took; took=$(awk -v a="$started" -v b="$(mapped_after "$from" "$pattern")" 'BEGIN { print b - a }')
    best=$(awk -v a="${best:-1e9}" -v b="$took" 'BEGIN { print (b < a ? b : a) }')
    finish
  done
  printf '%-44s %10.3f s (best of %d)\n' "$label" "$best" "$RUNS"
}

memory() { # memory <label>: resident and anonymous memory of $app now
  printf '%-44s %10.1f MiB (anonymous %.1f MiB)\n' "$1" \
    "$(awk '/^VmRSS:/ { print $2 / 1024 }' "/proc/$app/status")" "$(awk '/^RssAnon:/ { print $2 / 1024 }' "/proc/$app/status")"
}

thread_ticks() { # one line per thread: "<tid> <name> <utime + stime> <nanoseconds on a CPU>"
  for t in /proc/"$app"/task/*; do
    [ -r "$t/stat" ] || continue
    printf '%s %s %s %s\n' "$(basename "$t")" "$(tr ' ' '_' <"$t/comm")" "$(awk '{ sub(/.*\) /, ""); print $12 + $13 }' "$t/stat")" \
      "$(awk '{ print $1 }' "$t/schedstat" 2>/dev/null || echo 0)"
  done
}

sleep_until() { # sleep_until <start> <seconds after it>, on the shell's clock
  local left=$(( $1 + $2 - SECONDS )); [ "$left" -gt 0 ] && sleep "$left"; return 0
}

# figures <label> <settings>: memory over time and idle CPU per thread of one longer run.
figures() {
  local label=$1 settings=$2
  seed "$work/home" "$settings"
  local started=$SECONDS
  launch "$work/home" env VESK_WAKE_DUMP="$IDLE_FROM,$IDLE_SECONDS" "$vesk"
  for at in 3 10; do
    sleep_until "$started" "$at"; memory "$label: memory at $at s"
  done
  sleep_until "$started" "$IDLE_FROM"
  thread_ticks >"$work/ticks-before"
  sleep_until "$started" 30; memory "$label: memory at 30 s"
  sleep_until "$started" $(( IDLE_FROM + IDLE_SECONDS ))
  thread_ticks >"$work/ticks-after"
  kill -0 "$app" 2>/dev/null || { echo "vesk ended while idle"; cat "$work/home/stderr"; exit 1; }
  memory "$label: memory after the idle minute"
  awk -v label="$label" -v secs="$IDLE_SECONDS" -v from="$IDLE_FROM" '
    NR == FNR { before[$1] = $3; ns[$1] = $4; next }
    { d = $3 - before[$1]; total += d; run = ($4 - ns[$1]) / 1e6; totalms += run
      if (d > 0 || run >= 1) { line[$2 " (" $1 ")"] = d; ms[$2 " (" $1 ")"] = run } }
    END {
      printf "%-44s %10d ticks (%.1f ms on a CPU; %d s to %d s after launch)\n", label ": idle CPU over " secs " s", total, totalms, from, from + secs
      for (t in line) printf "    %-40s %10d ticks (%.1f ms)\n", t, line[t], ms[t]
    }' "$work/ticks-before" "$work/ticks-after"
  wait_for 10 grep -q "wakes of the main thread" "$work/home/stderr" || true
  sed -n '/^wakes of the main thread/,/^[^ ]/p' "$work/home/stderr" | sed -n '2,13p' | sed 's/^/  /'
  finish
}

# What the settings let a user switch off: notification capture, the system now-playing source,
# reply suggestions, the diagnostics log and every confirmation pill.
off=',"notifications.enabled":{"bool":false},"nowPlaying.systemWide":{"bool":false},"messages.suggestions":{"bool":false}'
off+=',"diagnostics.enabled":{"bool":false},"pills.copied":{"bool":false},"pills.battery":{"bool":false}'

best_start "launch → island window mapped" "width 760, height 500" "" "$vesk"
figures "toured run" ""
best_start "subsystems off: launch → island window mapped" "width 760, height 500" "$off" "$vesk"
figures "subsystems off" "$off"

# The heap's top contributors over the first 30 s (the warm-up included), when heaptrack is installed:
# one line per allocation site that held the most at the peak.
if command -v heaptrack >/dev/null && command -v heaptrack_print >/dev/null; then
  seed "$work/home" ""
  in_home dbus-run-session -- heaptrack -o "$work/heap" "$vesk" >/dev/null 2>&1 &
  session=$!
  sleep 30
  # heaptrack runs the app as its child; ending the app ends the profile.
  for p in $(pgrep -x "$(basename "$vesk" | cut -c1-15)"); do
    grep -qz "^HOME=$work/home$" "/proc/$p/environ" 2>/dev/null && kill -TERM "$p"
  done
  wait "$session" 2>/dev/null || true
  echo "heap: peak contributors over the first 30 s (heaptrack)"
  heaptrack_print -f "$work"/heap*.zst -p 1 -a 0 -T 0 -l 0 -n 10 -s 0 2>/dev/null |
    awk '/peak memory consumed over/ { peak = $1; next } peak != "" && NF { sub(/^ +/, ""); printf "  %8s  %s\n", peak, substr($0, 1, 100); peak = "" }'
else
  echo "heap: heaptrack not installed (apt-get install heaptrack), no heap profile"
fi

# A Qt clipboard agent from Debian, as a measuring stick: start → its main window mapped. Its
# client starts a server that detaches, shows the window and ends; "copyq exit" ends the server.
copyq_server() { for p in $(pgrep -x copyq); do grep -qz "^HOME=$work/home$" "/proc/$p/environ" 2>/dev/null && { echo "$p"; break; }; done; }
if command -v copyq >/dev/null; then
  best=""
  for (( run = 1; run <= RUNS; run++ )); do
    seed "$work/home" ""
    from=$(( $(wc -l <"$work/x-events") + 1 ))
    started=$EPOCHREALTIME
    in_home dbus-run-session -- copyq --start-server show >/dev/null 2>&1 &
    wait_for 60 mapped_after "$from" "" >/dev/null || { echo "CopyQ: no window mapped within 60 s"; break; }
    took=$(awk -v a="$started" -v b="$(mapped_after "$from" "")" 'BEGIN { print b - a }')
    best=$(awk -v a="${best:-1e9}" -v b="$took" 'BEGIN { print (b < a ? b : a) }')
    if [ "$run" = "$RUNS" ]; then
      app=$(copyq_server)
      sleep 10
      [ -n "$app" ] && memory "CopyQ: memory at 10 s"
    fi
    in_home copyq exit >/dev/null 2>&1 || true
    for (( i = 0; i < 300; i++ )); do [ -z "$(copyq_server)" ] && break; sleep 0.1; done
  done
  [ -n "$best" ] && printf '%-44s %10.3f s (best of %d)\n' "CopyQ: launch → main window mapped" "$best" "$RUNS"
else
  echo "CopyQ: not installed (apt-get install copyq), no measuring stick"
fi
