#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
build="${QUAVELIN_BUILD_DIR:-$root/build}"
# Tests start their own X servers and buses; never the user's.
export DBUS_SESSION_BUS_ADDRESS=disabled:
unset DISPLAY WAYLAND_DISPLAY
cd "$build"
ctest --output-on-failure --parallel "$(nproc)" --timeout 600 "$@"
