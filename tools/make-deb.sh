#!/usr/bin/env bash
# Builds the Debian package: a release build that installs into /usr, its desktop entry and
# AppStream metadata checked by their validators, packed by cpack. Prints the path of the .deb.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh --packaging
cmake --preset package >/dev/null
cmake --build --preset package
desktop-file-validate build/package/packaging/*.desktop
appstreamcli validate --no-net --pedantic build/package/packaging/*.metainfo.xml >/dev/null
rm -rf build/package/deb
cpack --preset package >/dev/null
ls -1 "$PWD"/build/package/deb/*.deb
