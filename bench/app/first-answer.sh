#!/usr/bin/env bash
# How soon a freshly started notification server answers: vesk and dunst (a plain notification
# daemon from Debian, as a measuring stick; not a dependency: the line says so when it is not
# installed) are started in turns, each on a private session bus of its own and the X server in
# $DISPLAY, and a client that watches the bus calls GetServerInformation and Notify as soon as the
# notifications name is taken. Prints the best and the median of the rounds, from the start to each
# answer, for both. Run as
#   first-answer.sh <vesk executable> <folder of the rig programs> <work folder>
set -euo pipefail
vesk=$1
rigs=$2
work=$3/first-answer
ROUNDS=${VESK_BENCH_FIRST_ANSWER_ROUNDS:-5}
mkdir -p "$work"
. "$(dirname "${BASH_SOURCE[0]}")/wait-for.sh"
dunst=$(command -v dunst || true)
watcher=
trap '[ -n "$watcher" ] && kill "$watcher" 2>/dev/null; wait 2>/dev/null || true' EXIT
# A desktop always has clients on its display: with none, the X server resets when the last one
# leaves, and the next to connect waits for that.
xev -root -event property >/dev/null 2>&1 &
watcher=$!

# one <name> <program...>: one start on a bus of its own; appends "<information ms> <notify ms>".
one() {
  local name=$1; shift
  local home="$work/$name-home"
  rm -rf "$home" && mkdir -p "$home/config/vesk" && chmod 700 "$home"
  printf '{"format":"vesk-defaults","version":1,"values":{"onboarding.done":{"bool":true},"onboarding.takeOverAsked":{"bool":true}}}\n' \
    >"$home/config/vesk/defaults.json"
  local out
  out=$(HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_STATE_HOME="$home/state" \
    XDG_CACHE_HOME="$home/cache" XDG_RUNTIME_DIR="$home" QT_QPA_PLATFORM=xcb \
    dbus-run-session -- bash -c '
      line=$("$0" first-answer "$@" 2>/dev/null) || exit 1
      pid=$(awk "{ print \$2 }" <<<"$line")
      kill -TERM "$pid" 2>/dev/null || true
      for _ in $(seq 600); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
      kill -KILL "$pid" 2>/dev/null || true
      echo "$line"' "$rigs/notify_flood" "$@" 2>"$work/$name-bus.log") || { echo "first answer: $name did not answer" >&2; return 1; }
  awk '{ print $4, $6 }' <<<"$out" >>"$work/$name"
}

: >"$work/vesk"
: >"$work/dunst"
for (( round = 1; round <= ROUNDS; round++ )); do
  one vesk "$vesk"
  [ -n "$dunst" ] && one dunst "$dunst"
done

# figure <name> <column>: "best <ms>, median <ms>" of that column.
figure() {
  sort -n -k"$2" "$work/$1" | awk -v c="$2" '{ v[NR] = $c } END { if (NR) printf "best %.0f ms, median %.0f ms", v[1], v[int((NR + 1) / 2)] }'
}
printf '%-44s %s\n' "server start → GetServerInformation answered" "vesk: $(figure vesk 1)"
printf '%-44s %s\n' "server start → Notify answered" "vesk: $(figure vesk 2)"
if [ -n "$dunst" ]; then
  printf '%-44s %s\n' "dunst: start → GetServerInformation answered" "$(figure dunst 1)"
  printf '%-44s %s\n' "dunst: start → Notify answered" "$(figure dunst 2)"
else
  printf '%-44s %s\n' "dunst: start → first answer" "not installed"
fi
