#!/usr/bin/env bash
# Installs the Debian packages vesk builds, runs and tests with. Idempotent: only missing packages are fetched.
# List real package names only: a virtual one (e.g. libqt6svg6-dev) never reads as installed, so
# every run would call apt-get again.
set -euo pipefail
PACKAGES=(
  build-essential cmake ninja-build pkg-config git mold
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev libgl-dev qt6-image-formats-plugins
  libgtest-dev libgmock-dev googletest
  libx11-dev libxext-dev libxi-dev libxfixes-dev libx11-xcb-dev libxcb1-dev
  libxcb-xinput-dev libxcb-xfixes0-dev
  xvfb xauth dbus dbus-x11 openbox xdotool wmctrl libnotify-bin libglib2.0-bin gsettings-desktop-schemas desktop-file-utils
  libsystemd-dev libdbus-1-dev libglib2.0-dev
  libpulse-dev pulseaudio pulseaudio-utils libcanberra-dev libcanberra-pulse sound-theme-freedesktop libudev-dev ffmpeg
  gdb zip unzip xdg-utils
  libbenchmark-dev x11-utils x11-xserver-utils
  playerctl mpv mpv-mpris
  fonts-dejavu-core adwaita-icon-theme hicolor-icon-theme
  nodejs
  xclip libxcb-res0-dev libxcb-xtest0-dev libxcb-randr0-dev
  libtesseract-dev tesseract-ocr-eng
  weston xwayland qt6-wayland
)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
