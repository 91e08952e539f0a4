#!/usr/bin/env bash
# Builds the Debian package: a release build for /usr (the program in /usr/games, its data in
# /usr/share/games/lodestar) with Debian's hardening flags (dpkg-buildflags: fortified functions,
# stack protector, read-only relocations bound at start; Debian's compiler makes it position
# independent), its desktop entry
# and AppStream metadata checked by their validators, packed by cpack and checked by lintian.
# Prints the path of the .deb last.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh --packaging
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
# -ffile-prefix-map (in Debian's flags) keeps the build's folder out of what the compiler writes.
cppflags=$(dpkg-buildflags --get CPPFLAGS)
cmake --preset package -DCMAKE_C_FLAGS="$cppflags $(dpkg-buildflags --get CFLAGS)" \
  -DCMAKE_CXX_FLAGS="$cppflags $(dpkg-buildflags --get CXXFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" >/dev/null
cmake --build --preset package
desktop-file-validate build/package/packaging/*.desktop
appstreamcli validate --no-net --pedantic build/package/packaging/*.metainfo.xml >/dev/null
rm -rf build/package/deb
cpack --preset package >/dev/null
deb=$(ls -1 "$PWD"/build/package/deb/*.deb)
# Errors and warnings fail the build (lintian refuses to run as root unless it is told it may).
lintian --pedantic --info --fail-on error,warning --allow-root "$deb" >&2
echo "$deb"
