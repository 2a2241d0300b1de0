#!/usr/bin/env bash
# Builds a release configuration and prints one line per performance figure: first the Google
# Benchmark programs of bench/, then whole-app figures of a real launch on a private Xvfb. Not a
# test and not part of CI; docs/testing.md says how to read the figures.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
BUILD=${VESK_BENCH_BUILD_DIR:-build/release}
JOBS=${JOBS:-$(nproc)}

work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVESK_BUILD_TESTS=OFF -DVESK_BUILD_BENCHMARKS=ON >/dev/null
if ! cmake --build "$BUILD" -j "$JOBS" >"$work/build.log" 2>&1; then
  cat "$work/build.log"
  exit 1
fi

# --- Google Benchmark: one line per benchmark, the time per operation (wall, then CPU), then its
# counters and label (such as the main thread's longest stall while a 100,000-file download folder
# is watched, from bench/system). The console report is read (the CSV one refuses counters that only some
# benchmarks of a program set).
report() {
  sed -nE 's/^(.*[^ ]) +([0-9.]+) (ns|us|ms|s) +([0-9.]+) (ns|us|ms|s) +([0-9]+) *(.*)$/\1\t\2\t\3\t\4\t\5\t\6\t\7/p' |
    awk -F'\t' '{ printf "%-44s %10s %s per operation (CPU %s %s, %s runs)%s\n", $1, $2, $3, $4, $5, $6, ($7 == "" ? "" : " " $7) }'
}
for exe in "$BUILD"/bench/vesk_bench_*; do
  [ -f "$exe" ] && [ -x "$exe" ] || continue
  "$exe" --benchmark_color=false --benchmark_filter='-Live|island opening' 2>/dev/null | report
done

# --- The island opening played frame by frame (bench/island/IslandOpeningBench.cpp), each play in a
# process of its own, so its first play meets cold caches as the first click after launch does. The
# time per operation is a play's worst frame; the label holds the worst of all and the first play's.
for play in "home panel" "notification card" "notification pill"; do
  "$BUILD/bench/vesk_bench_island" --benchmark_color=false --benchmark_filter="^island opening: $play" 2>/dev/null | report
done

# --- The whole app on a private X server.
. bench/app/wait-for.sh
Xvfb -displayfd 1 -screen 0 1920x1080x24 -nolisten tcp >"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
wait_for 30 grep -q . "$work/display" || { echo "Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"

# --- Looping demonstrations playing on the X server (the *Live benchmarks): the share of one core
# the whole process takes while they play, and the frames they painted.
for live in "settings GesturesPaneLive" "onboarding TourDemoLive"; do
  set -- $live
  QT_QPA_PLATFORM=xcb "$BUILD/bench/vesk_bench_$1" --benchmark_filter="^$2" --benchmark_format=csv 2>/dev/null |
    awk -F, 'NR == 1 { for (i = 1; i <= NF; i++) if ($i == "label") l = i; next }
             { gsub(/"/, "", $1); gsub(/"/, "", $l); sub(/\/.*/, "", $1); printf "%-44s %s\n", $1, $l }'
done

# --- Start-up, memory and idle of the whole app on its own X server and sound server.
bash bench/app/startup.sh "$(realpath "$BUILD/vesk")" "$work"

# --- Launch over a clipboard history of about 200 MB: the island, the notification server and the
# history read.
bash bench/app/big-history.sh "$(realpath "$BUILD/vesk")" "$(realpath "$BUILD/bench/rigs")" "$work"

# --- Music: the app and its now-playing adapter while a player plays, then while it is paused.
bash bench/music/app-cpu.sh "$(realpath "$BUILD/vesk")" "$work"

# --- Quitting: SIGTERM to exit at rest, mid-flood and while a big archive or history is read.
bash bench/app/quit.sh "$(realpath "$BUILD/vesk")" "$(realpath "$BUILD/bench/rigs")" "$work"

# --- The combined flood: notifications, a full Downloads folder and a silent clipboard owner.
bash bench/app/flood.sh "$(realpath "$BUILD/vesk")" "$(realpath "$BUILD/bench/rigs")" "$work"
# --- The same with 20,000 notifications whose summary and body are 4,096 characters each (the
# server's own caps): stall, memory and the archive after the quit.
VESK_FLOOD_COUNT=20000 VESK_FLOOD_TEXT_LENGTH=4096 bash bench/app/flood.sh "$(realpath "$BUILD/vesk")" "$(realpath "$BUILD/bench/rigs")" "$work"
# --- The archive's pace: what a kill -9 mid-flood loses, with short and with long texts.
bash bench/app/archive-pace.sh "$(realpath "$BUILD/vesk")" "$(realpath "$BUILD/bench/rigs")" "$work"
# --- The notification server's first answer after its start, beside dunst's.
bash bench/app/first-answer.sh "$(realpath "$BUILD/vesk")" "$(realpath "$BUILD/bench/rigs")" "$work"
