#!/usr/bin/env bash
# Builds the web version and serves it on the loopback address: open the printed address in a
# browser on this machine (a phone's screen size can be tried in the browser's device mode).
# Usage: tools/web-serve.sh [PORT]   (default 8000)
set -euo pipefail
cd "$(dirname "$0")/.."
port=${1:-8000}
tools/install-deps.sh --web
cmake --preset web >/dev/null
cmake --build --preset web
echo "Lodestar: http://127.0.0.1:$port/   (Ctrl-C stops the server)"
exec python3 -m http.server --bind 127.0.0.1 --directory build/web/site "$port"
