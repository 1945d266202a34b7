#!/usr/bin/env bash
# Configures and builds everything into build/ (Ninja, all cores).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="${QUAVELIN_BUILD_DIR:-$root/build}"
type="${QUAVELIN_BUILD_TYPE:-RelWithDebInfo}"
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="$type" -DQUAVELIN_WERROR=ON
fi
cmake --build "$build" --parallel "$(nproc)"
