#!/usr/bin/env bash
# Installs what is needed, builds, and starts Quavelin. Without a display it
# starts a virtual one (with a window manager and a system tray) first.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
app="${QUAVELIN_BUILD_DIR:-$root/build}/src/app/quavelin"

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$app" "$@"
fi

runtime=$(mktemp -d /tmp/quavelin-display.XXXXXX)
chmod 700 "$runtime"
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$runtime}"
export DBUS_SESSION_BUS_ADDRESS="${DBUS_SESSION_BUS_ADDRESS:-disabled:}"
pids=()
cleanup() {
  for ((i=${#pids[@]}-1; i>=0; i--)); do kill "${pids[$i]}" 2>/dev/null || true; done
  rm -rf "$runtime"
}
trap cleanup EXIT INT TERM

exec 3>"$runtime/display"
Xvfb -displayfd 3 -screen 0 1440x900x24 -nolisten tcp -noreset &
pids+=($!)
for _ in $(seq 100); do [ -s "$runtime/display" ] && break; sleep 0.05; done
export DISPLAY=":$(head -n1 "$runtime/display")"
openbox --sm-disable >/dev/null 2>&1 &
pids+=($!)
trayer --edge top --align right --widthtype pixel --width 120 --height 28 >/dev/null 2>&1 &
pids+=($!)
echo "Quavelin is running on the virtual display $DISPLAY (Ctrl+C to stop)."
"$app" "$@" &
pids+=($!)
wait "${pids[-1]}"
