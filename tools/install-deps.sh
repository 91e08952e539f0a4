#!/usr/bin/env bash
# Installs the Debian packages that building, testing and running Lodestar need (DejaVu is the
# font text falls back to when the game's own font cannot be opened; gettext compiles the
# translations and makes their template).
# Runs apt-get only for what is missing; as a normal user it prints the command to run instead.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  libsdl2-dev libsdl2-image-dev libstb-dev libvorbis-dev
  libpugixml-dev nlohmann-json3-dev libcurl4-openssl-dev libsqlite3-dev liblz4-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  gettext
  python3
  fonts-dejavu-core
)
# Options add what other jobs need (several may be given):
#   --tools      regenerate the art and sounds, check the levels and draw their report, drive a window,
#                time the benchmarks (/usr/bin/time)
#   --tests      a private X server, a window manager and synthetic input for the tests that play in a real window
#   --packaging  the Debian package (tools/make-deb.sh) and the check that it installs on a fresh system
#   --web        the web build (Emscripten) and its browser test (Chromium; Playwright comes from npm)
#   --fuzz       clang with its sanitizer and libFuzzer runtimes (tools/fuzz.sh, .ci/fuzz)
for option in "$@"; do
  case $option in
    --tools) packages+=(sox libsox-fmt-base imagemagick xvfb xdotool openbox python3-matplotlib python3-pil time) ;;
    --tests) packages+=(xvfb xdotool openbox) ;;  # full screen in a window needs a window manager
    --packaging) packages+=(dpkg-dev file desktop-file-utils appstream lintian debootstrap) ;;
    --web)
      # the data's tools: Debian's Python with fonttools cuts the font, lame and sox make the MP3
      # copies of the sounds, brotli and gzip the compressed copies
      packages+=(emscripten chromium python3-fonttools lame sox libsox-fmt-base brotli)
      command -v npm >/dev/null || packages+=(npm)
      ;;
    --fuzz) packages+=(clang libclang-rt-14-dev) ;;
    *) echo "install-deps.sh: unknown option $option (--tools, --tests, --packaging, --web, --fuzz)" >&2; exit 2 ;;
  esac
done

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
