#!/usr/bin/env bash
# Installs the Debian packages that building, testing and running Lodestar need (DejaVu is the
# font text falls back to when the game's own font cannot be opened).
# Runs apt-get only for what is missing; as a normal user it prints the command to run instead.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev libsdl2-ttf-dev
  libpugixml-dev nlohmann-json3-dev libcurl4-openssl-dev libsqlite3-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  python3
  fonts-dejavu-core
)
# Tools that regenerate the art and sounds, check the levels and draw their report, and drive a
# window in tests: only with --tools.
if [[ "${1:-}" == "--tools" ]]; then
  packages+=(sox libsox-fmt-base imagemagick xvfb xdotool python3-matplotlib python3-pil)
fi
# A private X server and synthetic input for the tests that play in a real window.
if [[ "${1:-}" == "--tests" ]]; then
  packages+=(xvfb xdotool)
fi
# The Debian package (tools/make-deb.sh) and the check that it installs on a fresh system.
if [[ "${1:-}" == "--packaging" ]]; then
  packages+=(dpkg-dev file desktop-file-utils appstream debootstrap)
fi
# The web build (Emscripten) and its browser test (Chromium; Playwright comes from npm).
if [[ "${1:-}" == "--web" ]]; then
  packages+=(emscripten chromium)
  command -v npm >/dev/null || packages+=(npm)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [[ ${#missing[@]} -eq 0 ]]; then
  exit 0
fi

if [[ $(id -u) -ne 0 ]]; then
  echo "Lodestar needs these Debian packages: ${missing[*]}" >&2
  echo "Install them with:  sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -q
apt-get install -y -q --no-install-recommends "${missing[@]}"
