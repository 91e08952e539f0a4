#!/usr/bin/env bash
# Builds the web version and serves it (with the compressed copies the build made): open the printed
# address in a browser. On this machine a phone's screen can be tried in the browser's device mode;
# `--host 0.0.0.0` serves the other machines of the network too, a phone on the same Wi-Fi among them.
# Usage: tools/web-serve.sh [--host ADDR] [PORT]   (defaults: 127.0.0.1, 8000)
set -euo pipefail
cd "$(dirname "$0")/.."
host=127.0.0.1
port=8000
while [[ $# -gt 0 ]]; do
  case $1 in
    --host) host=${2:?--host needs an address}; shift 2 ;;
    -h|--help) sed -n '2,6p' "$0"; exit 0 ;;
    *) port=$1; shift ;;
  esac
done
tools/install-deps.sh --web
cmake --preset web >/dev/null
cmake --build --preset web
exec node tools/web-server.mjs build/web/site --host "$host" --port "$port"
