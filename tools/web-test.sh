#!/usr/bin/env bash
# Builds the web version and plays it in headless Chromium (tests/web): touch taps and drags at
# two phone sizes. Screenshots and figures go to build/web/browser-test/.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh --web
cmake --preset web >/dev/null
cmake --build --preset web
(cd tests/web && npm ci --no-audit --no-fund --loglevel=error)
cd tests/web
timeout 900 node --test --test-reporter=tap browser.test.mjs keys.test.mjs  # one "ok" or "not ok" line a test
