#!/usr/bin/env bash
# Builds vesk and runs it on the current X11 display, or under Xvfb when there is none.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
BUILD=${VESK_BUILD_DIR:-build/release}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVESK_BUILD_TESTS=OFF >/dev/null
cmake --build "$BUILD" -j "$(nproc)" --target vesk
if [ -z "${DISPLAY:-}" ]; then
  display=":${VESK_XVFB_DISPLAY:-99}"
  echo "vesk: no X11 display; starting Xvfb on $display (screenshot it with: DISPLAY=$display import -window root shot.png)" >&2
  Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  trap 'kill $xvfb_pid 2>/dev/null || true' EXIT
  export DISPLAY="$display"
  for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.1; done
fi
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-xcb}
"$BUILD/vesk" "$@"
