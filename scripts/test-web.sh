#!/bin/sh
# Installs what the web page needs (once), builds it, and runs its browser test.
set -eu
cd "$(dirname "$0")/.."
if [ "${SKIP_DEPS:-}" != "1" ]; then scripts/install-web.sh; fi
cmake --preset web
cmake --build --preset web -j"$(nproc)"
ctest --preset web
