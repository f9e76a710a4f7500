#!/bin/sh
# Serves the web build (cmake --preset web && cmake --build --preset web) at
# http://127.0.0.1:8080/. PORT=N picks another port; HOST=0.0.0.0 lets a phone on the same
# network open the page at this machine's address (the page has no secrets, but mind who is on
# that network).
set -eu
cd "$(dirname "$0")/.."
exec node web/serve.js build-web/page "${PORT:-8080}" "${HOST:-127.0.0.1}"
