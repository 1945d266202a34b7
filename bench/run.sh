#!/usr/bin/env bash
# Measures start-up (process start to the main panel on screen) beside a
# minimal Qt program in the same run, idle memory and idle CPU, and the
# settings micro-benchmarks. Needs a build (scripts/build.sh).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="${QUAVELIN_BUILD_DIR:-$root/build}"
probe="$build/bench/startup-probe"
app="$build/src/app/quavelin"
minimal="$build/bench/minimal-window"
runs="${RUNS:-20}"

work=$(mktemp -d /tmp/quavelin-bench.XXXXXX)
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; rm -rf "$work"; }
trap cleanup EXIT
mkdir -m 700 "$work/run"
export HOME="$work/home" XDG_RUNTIME_DIR="$work/run" DBUS_SESSION_BUS_ADDRESS=disabled: QT_QPA_PLATFORM=xcb
unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME XDG_STATE_HOME
mkdir -p "$HOME"

# A bare X server: no window manager, so windows map as children of the root.
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1440x900x24 -nolisten tcp -noreset &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
export DISPLAY=":$(head -n1 "$work/display")"

# First launch writes the settings file; measure the launches after it.
"$probe" --title Quavelin -- "$app" >/dev/null

echo "## Start-up: process start to window on screen ($runs runs each)"
hyperfine --warmup 3 --runs "$runs" --shell=none --export-markdown "$work/startup.md" \
  -n quavelin "$probe --title Quavelin -- $app" \
  -n minimal-qt "$probe --title Minimal -- $minimal"
cat "$work/startup.md"
# The launch sequence waits 0.35 s on purpose before it opens the panel;
# what start-up itself costs is the rest.
awk -F'|' '
  function mean(field) { sub(/^[ \t]+/, "", field); split(field, parts, " "); return parts[1] + 0 }
  /`quavelin`/ { q = mean($3) } /`minimal-qt`/ { m = mean($3) }
  END { printf "\nquavelin without the 350 ms launch wait: %.1f ms (%.2f x the minimal program, which takes %.1f ms)\n", q - 350, (q - 350) / m, m }' "$work/startup.md"

echo
echo "## Idle, panel on screen"
"$probe" --title Quavelin --idle-rss 3 -- "$app"
echo "## Idle, panel hidden (a preview run opens no panel)"
QUAVELIN_PREVIEW_IDLE=1 "$probe" --no-window --idle-rss 3 --idle-cpu 10 -- "$app"
echo "## Reference: minimal Qt program"
"$probe" --title Minimal --idle-rss 3 --idle-cpu 10 -- "$minimal"

echo
echo "## Settings"
"$build/bench/bench-settings" --benchmark_min_time=0.2
