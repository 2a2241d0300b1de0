#!/usr/bin/env bash
# Pictures of what a user sees: the release build on a private 1440 × 900 X server with openbox,
# its own session bus, a PulseAudio null sink and Debian's default fonts, driven with the clients a
# desktop has (notify-send, gdbus, mpv with mpv-mpris, xclip, pactl, xdotool). Writes one PNG per
# surface into docs/screens/ (or $VESK_SCREENS_OUT) and leaves no process behind. Last, where
# weston and Xwayland are installed, the settings on a Wayland session (Weston on the same screen).
#
#   bash scripts/screens.sh              # builds build/release first
#   VESK_BINARY=build/asan/vesk bash scripts/screens.sh
#
# Each step waits for the app's own trace line (VESK_TRACE=1) and then for the screen to stop
# changing before the picture is taken; only the tooltip, which has no trace, is waited for by
# watching its corner of the screen change.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD

if [ "${1:-}" != "--inside" ]; then
  bash scripts/install-deps.sh
  if [ -z "${VESK_BINARY:-}" ]; then
    cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVESK_BUILD_TESTS=OFF >/dev/null
    cmake --build build/release -j "${JOBS:-$(nproc)}" --target vesk
    VESK_BINARY=$ROOT/build/release/vesk
  fi
  export VESK_BINARY=$(realpath "$VESK_BINARY")
  # The private bus lives as long as the inside run; it stands in for the system bus too.
  exec dbus-run-session -- bash "$0" --inside
fi

OUT=${VESK_SCREENS_OUT:-$ROOT/docs/screens}
W=1440
H=900
WORK=$(mktemp -d /tmp/vesk-screens.XXXXXX)
export DBUS_SYSTEM_BUS_ADDRESS=$DBUS_SESSION_BUS_ADDRESS
export QT_QPA_PLATFORM=xcb VESK_TRACE=1
unset VESK_UNDER_TESTS XDG_CURRENT_DESKTOP DESKTOP_SESSION GNOME_DESKTOP_SESSION_ID KDE_FULL_SESSION
# Sanitizer builds (for a look without a release build): leaks are not what this run is about.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}

PIDS=()
VESK_PID=
TRACE=
MARK=0

log() { printf 'screens: %s\n' "$*" >&2; }
fail() {
  log "$*"
  [ -n "$TRACE" ] && [ -f "$TRACE" ] && tail -n 30 "$TRACE" >&2
  exit 1
}

# Ends what this run started, newest first, each by its own id.
cleanup() {
  set +e
  [ -n "$VESK_PID" ] && stop_vesk
  for ((i = ${#PIDS[@]} - 1; i >= 0; i--)); do
    kill "${PIDS[i]}" 2>/dev/null
    wait "${PIDS[i]}" 2>/dev/null
  done
  if [ -n "${VESK_SCREENS_KEEP:-}" ]; then log "kept $WORK"; else rm -rf "$WORK"; fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# --- the desktop -------------------------------------------------------------------------------

# A free display number, unless $VESK_SCREENS_DISPLAY names one (":61").
if [ -n "${VESK_SCREENS_DISPLAY:-}" ]; then
  Xvfb "$VESK_SCREENS_DISPLAY" -screen 0 "${W}x${H}x24" -nolisten tcp >"$WORK/xvfb.log" 2>&1 &
  PIDS+=($!)
  echo "${VESK_SCREENS_DISPLAY#:}" >"$WORK/displayfd"
else
  exec 3>"$WORK/displayfd"
  Xvfb -displayfd 3 -screen 0 "${W}x${H}x24" -nolisten tcp >"$WORK/xvfb.log" 2>&1 &
  PIDS+=($!)
  exec 3>&-
  for _ in $(seq 600); do [ -s "$WORK/displayfd" ] && break; sleep 0.1; done
  [ -s "$WORK/displayfd" ] || fail "Xvfb did not start"
fi
export DISPLAY=":$(head -n1 "$WORK/displayfd")"
for _ in $(seq 600); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
xdpyinfo >/dev/null 2>&1 || fail "no X server on $DISPLAY"
openbox --sm-disable >"$WORK/openbox.log" 2>&1 &
PIDS+=($!)
for _ in $(seq 600); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break; sleep 0.1; done
# A plain grey desktop, so the island's black outline shows against it.
xsetroot -solid '#5b6b7d'

export XDG_RUNTIME_DIR=$WORK/run
mkdir -m 700 "$XDG_RUNTIME_DIR"
pulseaudio -n --daemonize=no --exit-idle-time=-1 --disable-shm \
  --load=module-null-sink --load=module-native-protocol-unix >"$WORK/pulse.log" 2>&1 &
PIDS+=($!)
for _ in $(seq 600); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
pactl info >/dev/null 2>&1 || fail "PulseAudio did not start"

# A fresh home for each launch: nothing of one run's settings, history or tour reaches the next.
new_home() {
  export HOME=$WORK/home-$1
  export XDG_CONFIG_HOME=$HOME/.config XDG_DATA_HOME=$HOME/.local/share XDG_STATE_HOME=$HOME/.local/state
  mkdir -p "$XDG_CONFIG_HOME/vesk" "$XDG_DATA_HOME" "$XDG_STATE_HOME" "$HOME/Pictures/Screenshots" "$HOME/Downloads"
}

# --- the app and its trace ---------------------------------------------------------------------

start_vesk() {
  TRACE=$WORK/trace-$1.txt
  MARK=0
  : >"$TRACE"
  "$VESK_BINARY" 2>"$TRACE" >/dev/null &
  VESK_PID=$!
}

stop_vesk() {
  kill "$VESK_PID" 2>/dev/null || true
  wait "$VESK_PID" 2>/dev/null || true
  VESK_PID=
}

# Waits for the next trace line holding $1 (after the last one waited for), at most $2 s (60).
wait_for() {
  local needle=$1 deadline=$((SECONDS + ${2:-60})) at
  while :; do
    at=$(tail -n +"$((MARK + 1))" "$TRACE" | grep -n -F -m1 -- "$needle" | cut -d: -f1 || true)
    if [ -n "$at" ]; then
      MARK=$((MARK + at))
      return 0
    fi
    kill -0 "$VESK_PID" 2>/dev/null || fail "vesk ended while waiting for \"$needle\""
    [ "$SECONDS" -ge "$deadline" ] && return 1
    sleep 0.1
  done
}
must() { wait_for "$@" || fail "no trace line \"$1\""; }

# --- input and pictures ------------------------------------------------------------------------

# A real motion in from elsewhere (a synced move to where the pointer already is never returns).
point() {
  xdotool mousemove 7 $((H - 7))
  xdotool mousemove --sync "$1" "$2"
}
click() { point "$1" "$2" && xdotool click 1; }
park() { xdotool mousemove 5 $((H - 5)); }

crop_filter() { # WxH+X+Y → w:h:x:y
  local g=$1
  local w=${g%%x*} rest=${g#*x}
  local h=${rest%%+*} x y
  rest=${rest#*+}
  x=${rest%%+*}
  y=${rest#*+}
  echo "$w:$h:$x:$y"
}

# Writes the part $1 (WxH+X+Y) of the screen as the PNG $2.
grab() {
  ffmpeg -loglevel error -y -f x11grab -draw_mouse 0 -video_size "${W}x${H}" -i "$DISPLAY" -frames:v 1 \
    -vf "crop=$(crop_filter "$1")" "$2"
}
look() { grab "$1" "$WORK/look.png" && md5sum <"$WORK/look.png" | cut -d' ' -f1; }

# Waits until the part $1 differs from the look $2 (at most $3 s, 10).
wait_change() {
  local deadline=$((SECONDS + ${3:-10}))
  while [ "$(look "$1")" = "$2" ]; do
    [ "$SECONDS" -ge "$deadline" ] && return 1
    sleep 0.1
  done
}

ISLAND=760x520+340+0
PILL=760x120+340+0

# Writes docs/screens/$1.png of the part $2 (default: the island) once three looks 0.25 s apart see
# the same pixels; at most $3 looks (30: a looping animation never rests). A pill or a display,
# which leaves by itself, is taken after a look or two.
shot() {
  local name=$1 area=${2:-$ISLAND} tries=${3:-30} last="" now same=0
  for ((i = 0; i < tries; i++)); do
    grab "$area" "$WORK/shot.png"
    now=$(md5sum <"$WORK/shot.png")
    if [ "$now" = "$last" ]; then
      same=$((same + 1))
      [ $same -ge 2 ] || [ "$tries" -le 3 ] && break
    else
      same=0
    fi
    last=$now
    sleep 0.25
  done
  mv "$WORK/shot.png" "$OUT/$name.png"
  log "$name.png"
}

# The geometry of the visible window named $1 as WxH+X+Y (its content, without openbox's frame).
window_area() {
  local id
  id=$(timeout 60 xdotool search --sync --onlyvisible --name "$1" | head -n1) || fail "no window \"$1\""
  window_geometry "$id"
}

# WxH+X+Y of the window $1's content on the screen. xwininfo's absolute corner: xdotool's
# position of a reparented window is off by the frame's title bar.
window_geometry() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/ {x = $NF} /Absolute upper-left Y/ {y = $NF}
    /^ *Width:/ {w = $NF} /^ *Height:/ {h = $NF} END {printf "%dx%d+%d+%d\n", w, h, x, y}'
}

mkdir -p "$OUT"
rm -f "$OUT"/*.png

# Settings for the next launch: name=json-value pairs, e.g. onboarding.done='{"bool": true}'.
write_defaults() {
  local values="" sep=""
  for pair in "$@"; do
    values+="$sep\"${pair%%=*}\": ${pair#*=}"
    sep=", "
  done
  printf '{"format": "vesk-defaults", "version": 1, "values": {%s}}\n' "$values" >"$XDG_CONFIG_HOME/vesk/defaults.json"
}
TOURED=('onboarding.done={"bool": true}' 'onboarding.takeOverAsked={"bool": true}')

# A song for mpv: a tone with its title, artist and cover picture.
ffmpeg -loglevel error -f lavfi -i "gradients=s=300x300:c0=0xff6a00:c1=0x7a1fa2:duration=1" -frames:v 1 "$WORK/cover.png"
ffmpeg -loglevel error -f lavfi -i "sine=frequency=330:duration=600" -i "$WORK/cover.png" -map 0:a -map 1:v \
  -c:a libmp3lame -b:a 32k -c:v mjpeg -disposition:v attached_pic -metadata title="Evening Lights" \
  -metadata artist="The Null Sinks" -metadata album="Test Tones" "$WORK/song.mp3"
# A picture a notification can carry.
ffmpeg -loglevel error -f lavfi -i "gradients=s=256x192:c0=0x2a9d8f:c1=0xe9c46a:duration=1" -frames:v 1 "$WORK/photo.png"

# The island's centre on this screen, and the home panel's header buttons (the floating island is
# drawn at 0.79 of its size under the top edge).
CX=$((W / 2))
TAB_MUSIC=$((CX - 152))
TAB_TIMER=$((CX - 129))
TAB_ACTIVITY=$((CX + 109))
TAB_CLIPBOARD=$((CX + 132))
TAB_SETTINGS=$((CX + 156))
TAB_Y=23

# Opens the home panel with a click on the resting island, on whichever tab it opens.
open_home() {
  click "$CX" 16
  must "presenter surface → home"
  must "island: expanded at rest (home)"
}
# Closes whatever the island shows with Escape.
close_island() {
  xdotool key Escape
  must "→ resting"
  park
}
# Switches the home panel to the tab $1 at x $2 (not the one it shows).
tab() {
  click "$2" "$TAB_Y"
  must "home: $1 tab at rest"
  park
}

# --- launch 1: a user's desktop after the tour -------------------------------------------------

new_home main
write_defaults "${TOURED[@]}" 'volumeKeys.replaceOverlay={"bool": true}' 'pills.duration={"text": "long"}'
printf 'XDG_PICTURES_DIR="$HOME/Pictures"\nXDG_DOWNLOAD_DIR="$HOME/Downloads"\n' >"$XDG_CONFIG_HOME/user-dirs.dirs"
pactl set-sink-volume @DEFAULT_SINK@ 94%
start_vesk main
must "presenter surface → resting"
park
shot island-resting "$PILL"

# Notifications: one plain, then one with a picture and the sender's actions, which waits for an
# answer (notify-send --wait) until the end of the run.
notify-send -a Calendar "Design review at 3 pm" "Room 4 — bring the printed drafts and the new colour samples"
must "presenter pill → activity-notification"
must ":visible"
shot pill-notification "$PILL" 2
must "presenter pill → none"
notify-send -a Photos -h "string:image-path:$WORK/photo.png" -A "view=View" -A "share=Share" --wait \
  "Memories from last summer" "12 new photos from the lake" >"$WORK/notify-action.txt" &
PIDS+=($!)
must "presenter pill → activity-notification"
must ":visible"
shot pill-notification-picture "$PILL" 2
# A click on the pill opens the notification's card.
click "$CX" 20
must "presenter surface → detail-notification"
must "island: expanded at rest (detail-notification"
park
shot card-notification
close_island

# A message too long for its card: the third line ends in "…"; the pointer resting on the message
# shows it whole as its tooltip.
notify-send -a Planner "Weekly sync moved" "The weekly sync moves from Tuesday to Thursday at ten. Please bring \
the quarterly numbers and your project updates. The room changes to the large one on the second floor. If nobody \
confirms by noon, the meeting is cancelled."
must "presenter pill → activity-notification"
must ":visible"
click "$CX" 20
must "presenter surface → detail-notification"
must "island: expanded at rest (detail-notification"
park
shot card-long-message
CARD_TIP=1000x420+340+0
before=$(look "$CARD_TIP")
point "$CX" 100
wait_change "$CARD_TIP" "$before" || log "no tooltip showed"
shot card-long-message-tooltip "$CARD_TIP" 4
close_island

# Two notifications of one application, each with an icon of its own (cut from its banner first).
notify-send -a Updater -i dialog-information "Update ready" "Restart to finish installing"
must "presenter pill → activity-notification"
must "banner icon: "
must "banner icon: "
shot pill-icon-information "$PILL" 2
must "presenter pill → none"
notify-send -a Updater -i dialog-error "Update failed" "The download was interrupted"
must "presenter pill → activity-notification"
must "banner icon: "
must "banner icon: "
shot pill-icon-error "$PILL" 2
must "presenter pill → none"

# Five in a second: the pill shrinks between them.
for i in 1 2 3 4 5; do notify-send -a Chat "Quick message $i" "Are we still on for lunch?"; done
must "presenter pill → activity-notification"
must "pill rect"
shot pill-notification-burst "$PILL" 1

# The volume keys, the "Copied" display.
must "presenter surface → resting" 120
xdotool key XF86AudioRaiseVolume
must "presenter surface → hud"
shot hud-volume "$PILL" 3
must "presenter surface → resting"
printf 'https://example.org/handbook/chapter-4' | xclip -selection clipboard
must "presenter surface → hud"
shot hud-copied "$PILL" 3
must "presenter surface → resting"
printf 'The quick brown fox jumps over the lazy dog, then naps in the sun until the evening' | xclip -selection clipboard
must "clipboard: "
must "presenter surface → resting"

# A screenshot saved by the desktop's tool, a download in progress.
ffmpeg -loglevel error -f x11grab -video_size 640x400 -i "$DISPLAY" -frames:v 1 "$HOME/Pictures/Screenshots/Screenshot 1.png"
must "presenter pill → activity-screenshot"
must "screenshot:visible"
shot pill-screenshot "$PILL" 2
must "compact-screenshot-settled"
head -c 300000 /dev/zero >"$HOME/Downloads/handbook.pdf.part"
must "downloads:active"
shot wings-download "$PILL"
(for i in $(seq 20); do head -c 100000 /dev/zero >>"$HOME/Downloads/handbook.pdf.part"; sleep 0.3; done
  mv "$HOME/Downloads/handbook.pdf.part" "$HOME/Downloads/handbook.pdf") &
PIDS+=($!)
must "downloads:completed"

# Music: mpv plays the song on this bus through mpv-mpris.
mpv --no-video --no-terminal --loop=inf "$WORK/song.mp3" >/dev/null 2>&1 &
PIDS+=($!)
MPV_PID=$!
must "presenter surface → wings-music"
shot wings-music "$PILL"

# The home panel, tab by tab: it opens on music.
open_home
park
shot home-music
# Its volume button opens the popover: a window of its own below the panel.
click $((340 + 520)) 132
timeout 60 xdotool search --sync --onlyvisible --name '^vesk volume$' >/dev/null || fail "the volume popover did not open"
park
shot music-volume-popover
xdotool key Escape
tab timer "$TAB_TIMER"
shot home-timer
tab activity "$TAB_ACTIVITY"
shot home-activity
tab clipboard "$TAB_CLIPBOARD"
shot home-clipboard
click "$CX" 84 # the search field
xdotool type --delay 40 "fox"
park
shot home-clipboard-search
close_island

# The settings window from the home panel's gear, pane by pane (rows of the sidebar, from the
# window's top left).
open_home
click "$TAB_SETTINGS" "$TAB_Y"
SETTINGS_ID=$(timeout 60 xdotool search --sync --onlyvisible --name '^vesk Settings$' | head -n1) || fail "no settings window"
SETTINGS_AREA=$(window_geometry "$SETTINGS_ID")
SX=${SETTINGS_AREA#*+} SY=${SX#*+} SX=${SX%%+*}
for pane in general:77 permissions:123 gestures:202 abilities:248 status:328 labs:373; do
  click $((SX + 90)) $((SY + ${pane#*:}))
  park
  shot "settings-${pane%%:*}" "$(window_area '^vesk Settings$')"
done
# Further down two panes: General's notification and volume rows, the Gestures guide's last cards.
for pane in general:77:22 gestures:202:80; do
  rest=${pane#*:}
  click $((SX + 90)) $((SY + ${rest%%:*}))
  point $((SX + 560)) $((SY + 400))
  xdotool click --repeat "${rest#*:}" --delay 20 5
  park
  shot "settings-${pane%%:*}-further" "$(window_area '^vesk Settings$')"
done
xdotool windowclose "$SETTINGS_ID" 2>/dev/null || xdotool key --window "$SETTINGS_ID" ctrl+w

# The menu panel behind the button at the screen's top right (openbox has no tray), and the
# reason the disabled "Check for Updates…" row gives.
MENU=420x440+$((W - 420))+0
before=$(look "$MENU")
click $((W - 18)) 18
wait_change "$MENU" "$before" || fail "the menu panel did not open"
park
shot menu-panel "$MENU"
TIP=760x440+$((W - 760))+0
before=$(look "$TIP")
point $((W - 200)) 299
wait_change "$TIP" "$before" || log "no tooltip showed"
shot menu-panel-tooltip "$TIP" 4
xdotool key Escape
park

# A file dragged from another program to the island: the approach, the drop zones, the tray tile
# targeted. The drag source is the tests' own fixture program (built with the tests, else here).
DRAG_SOURCE=${VESK_DRAG_SOURCE:-}
if [ -z "$DRAG_SOURCE" ]; then
  for built in "$(dirname "$VESK_BINARY")/fixtures/drag_source" "$ROOT"/build/*/fixtures/drag_source; do
    [ -x "$built" ] && DRAG_SOURCE=$built && break
  done
fi
if [ -z "$DRAG_SOURCE" ]; then
  DRAG_SOURCE=$WORK/drag_source
  # shellcheck disable=SC2046 # pkg-config's words are the compiler's arguments
  g++ -std=c++20 -fPIC -o "$DRAG_SOURCE" "$ROOT/tests/fixtures/drag_source.cpp" $(pkg-config --cflags --libs Qt6Widgets xcb) \
    || fail "could not build the drag source"
fi
: >"$HOME/report.pdf"
"$DRAG_SOURCE" file "$HOME/report.pdf" >"$WORK/drag.txt" 2>&1 &
PIDS+=($!)
for _ in $(seq 600); do grep -q '^window ' "$WORK/drag.txt" && break; sleep 0.1; done
DRAG_ID=$(sed -n 's/^window //p' "$WORK/drag.txt" | head -n1)
[ -n "$DRAG_ID" ] || fail "the drag source did not show its window"
DRAG_AREA=$(window_geometry "$DRAG_ID")
DX=${DRAG_AREA#*+} DY=${DX#*+} DX=${DX%%+*}
AT_X=$((DX + 100)) AT_Y=$((DY + 100))
point "$AT_X" "$AT_Y"
xdotool mousedown 1
for _ in $(seq 600); do grep -q '^drag started' "$WORK/drag.txt" && break; sleep 0.1; done
# Real motion in four steps (a warp makes no input event a drag follows).
drag_to() {
  local i
  for i in 1 2 3 4; do
    xdotool mousemove_relative --sync -- $((($1 - AT_X) * i / 4 - ($1 - AT_X) * (i - 1) / 4)) \
      $((($2 - AT_Y) * i / 4 - ($2 - AT_Y) * (i - 1) / 4))
  done
  AT_X=$1 AT_Y=$2
}
drag_to $((CX + 10)) 150
must "presenter surface → drop-approach"
shot drop-approach "$PILL"
drag_to $((CX + 10)) 26
must "presenter surface → drop-zones"
must "island: expanded at rest (drop-zones)"
# Over the header once the zones have grown: none targeted.
drag_to $((CX + 12)) 18
wait_for "drop zones: over neither" 3 || true
shot drop-zones
drag_to $((CX - 100)) 90
must "drop zones: over "
shot drop-zones-targeted
xdotool mouseup 1
must "file tray: 1 dropped"
park
stop_vesk

# --- launch 2: no icon theme installed --------------------------------------------------------

# Two notifications of one application whose icons are files: each shows its own.
new_home nothemes
mkdir -p "$WORK/no-themes"
write_defaults "${TOURED[@]}" 'pills.duration={"text": "long"}'
ffmpeg -loglevel error -f lavfi -i "gradients=s=64x64:c0=0xe63946:c1=0xf4a261:duration=1" -frames:v 1 "$WORK/icon-a.png"
ffmpeg -loglevel error -f lavfi -i "gradients=s=64x64:c0=0x1d3557:c1=0x48cae4:duration=1" -frames:v 1 "$WORK/icon-b.png"
XDG_DATA_DIRS=$WORK/no-themes start_vesk nothemes
must "presenter surface → resting"
park
for icon in a b; do
  notify-send -a Updater -i "$WORK/icon-$icon.png" "Update $icon" "An icon of its own"
  must "presenter pill → activity-notification"
  must "banner icon: "
  must "banner icon: "
  shot "pill-icon-file-$icon-no-theme" "$PILL" 2
  must "presenter pill → none"
done
notify-send -a Updater -i dialog-warning "Update warning" "An icon name no theme here holds"
must "presenter pill → activity-notification"
must ":visible"
shot pill-icon-name-no-theme "$PILL" 2
must "presenter pill → none"
stop_vesk

# --- launch 3: the first launch, with its tour -------------------------------------------------

new_home tour
start_vesk tour
must "onboarding: start at hello"
must "island: expanded at rest (detail-welcome)"
park
shot tour-01-hello
PRIMARY_X=$((CX + 160))
PRIMARY_Y=275
click "$PRIMARY_X" "$PRIMARY_Y"
must "onboarding: step click"
park
shot tour-02-click
click "$CX" 150
must "onboarding: practised click"
must "onboarding: step swipe"
park
shot tour-03-swipe
# The wheel on a swipe step's card: a mouse can't swipe, and the card says what moves the tour on.
mouse_hint() {
  point "$CX" 150
  xdotool click 5
  must "onboarding: mouse at $1"
  park
  shot "tour-$2-$1-mouse"
}
mouse_hint swipe 03
click "$PRIMARY_X" "$PRIMARY_Y"
must "onboarding: step swipeUp"
park
shot tour-04-swipeUp
mouse_hint swipeUp 04
# Escape, as that says: the practice, and the tour goes on by itself.
xdotool key Escape
must "onboarding: practised swipeUp"
must "onboarding: step quiet"
park
shot tour-05-quiet
mouse_hint quiet 05
n=6
for step in accessibility screenRecording contacts messages takeOver; do
  click "$PRIMARY_X" "$PRIMARY_Y"
  must "onboarding: step $step"
  park
  shot "tour-$(printf %02d $n)-$step"
  n=$((n + 1))
done
click "$PRIMARY_X" "$PRIMARY_Y"
must "onboarding: take over"
park
shot "tour-$(printf %02d $n)-done"
stop_vesk

# --- launch 4: a Wayland session ----------------------------------------------------------------

# Weston (as the Wayland app test runs it, full screen under openbox) with its XWayland; vesk runs
# on it as a user's Wayland session starts it. The pointer, the keys and the window list are
# XWayland's ($XW); the pictures are of the screen Weston draws on.
if command -v weston >/dev/null && command -v Xwayland >/dev/null; then
  new_home wayland
  # Nothing playing: the island rests, so a click on it opens the home panel.
  [ -n "${MPV_PID:-}" ] && kill "$MPV_PID" 2>/dev/null
  write_defaults "${TOURED[@]}" 'volumeKeys.replaceOverlay={"bool": true}'
  weston --backend=x11-backend.so --use-pixman --xwayland --no-config --idle-time=0 --width=$W --height=$H --fullscreen \
    --socket=vesk-screens-wayland >"$WORK/weston.log" 2>&1 &
  PIDS+=($!)
  for _ in $(seq 600); do grep -q 'xserver listening on display' "$WORK/weston.log" && break; sleep 0.1; done
  XW=$(grep -o 'xserver listening on display :[0-9]*' "$WORK/weston.log" | grep -o ':[0-9]*$') || fail "Weston's XWayland did not start"
  park # Weston draws its own pointer where the screen's is
  xw() { DISPLAY=$XW "$@"; }
  TRACE=$WORK/trace-wayland.txt
  MARK=0
  : >"$TRACE"
  (unset QT_QPA_PLATFORM; DISPLAY=$XW WAYLAND_DISPLAY=vesk-screens-wayland XDG_SESSION_TYPE=wayland exec "$VESK_BINARY") \
    2>"$TRACE" >/dev/null &
  VESK_PID=$!
  must "display: xcb on a Wayland session"
  must "presenter surface → resting"
  # The island (under Weston's panel until it opens), its home panel's gear.
  ISLAND_ID=$(timeout 60 env DISPLAY="$XW" xdotool search --sync --onlyvisible --name '^vesk island$' | head -n1) || fail "no island"
  ISLAND_AREA=$(xw xwininfo -id "$ISLAND_ID" | awk '/Absolute upper-left X/ {x = $NF} /Absolute upper-left Y/ {y = $NF}
    /^ *Width:/ {w = $NF} /^ *Height:/ {h = $NF} END {printf "%d %d\n", x + w / 2, y + h / 2}')
  xw xdotool mousemove --sync ${ISLAND_AREA% *} ${ISLAND_AREA#* } click 1
  must "island: expanded at rest (home)"
  xw xdotool mousemove --sync "$TAB_SETTINGS" "$TAB_Y" click 1
  WL_SETTINGS=$(timeout 60 env DISPLAY="$XW" xdotool search --sync --onlyvisible --name '^vesk Settings$' | head -n1) || fail "no settings window"
  WL_AREA=$(DISPLAY=$XW window_geometry "$WL_SETTINGS")
  WX=${WL_AREA#*+} WY=${WX#*+} WX=${WX%%+*}
  xw xdotool mousemove 5 $((H - 5))
  shot settings-general-wayland "$WL_AREA"
  # Down the General pane to the Clipboard and Volume sections.
  xw xdotool mousemove --sync $((WX + 600)) $((WY + 400)) click --repeat 25 --delay 30 5
  xw xdotool mousemove 5 $((H - 5))
  shot settings-general-wayland-clipboard "$WL_AREA"
  xw xdotool mousemove --sync $((WX + 119)) $((WY + 143)) click 1
  must "settings: Permissions shows"
  xw xdotool mousemove 5 $((H - 5))
  shot settings-permissions-wayland "$WL_AREA"
  xw xdotool mousemove --sync $((WX + 119)) $((WY + 347)) click 1
  must "settings: Status shows"
  xw xdotool mousemove 5 $((H - 5))
  shot settings-status-wayland "$WL_AREA"
  # Down to the Everyday group: Screen recording and Volume.
  xw xdotool mousemove --sync $((WX + 600)) $((WY + 400)) click --repeat 30 --delay 30 5
  xw xdotool mousemove 5 $((H - 5))
  shot settings-status-wayland-everyday "$WL_AREA"
  stop_vesk
else
  log "no weston or Xwayland: the Wayland session's pictures are left out"
fi

log "done: $(ls "$OUT" | wc -l) pictures in $OUT"
