#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the program as a screen reader meets it: on a virtual X server, with a D-Bus session
# and the accessibility bus of its own, under a temporary HOME and working directory, and
# lets arbol.py walk its accessibility tree. Usage: ejecutar.sh <kerimba> <arbol.py>
# Exit status 77 (skipped, with the reason) where the buses or the X server cannot start.
set -uo pipefail

saltar() { echo "SKIP: $*"; exit 77; }

if [ "${1:-}" = "--dentro" ]; then
    # Inside the X server and the D-Bus session.
    programa=$2
    arbol=$3
    : > "$KERIMBA_ATSPI_DIR/bus"
    # Asking for the accessibility bus's address starts it (at-spi-bus-launcher, through the
    # session's service files), as a desktop session does; the registry comes with it.
    listo=""
    for _ in $(seq 50); do
        if dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
            org.a11y.Bus.GetAddress >/dev/null 2>&1; then
            listo=1
            break
        fi
        sleep 0.1
    done
    [ -n "$listo" ] || saltar "the accessibility bus (at-spi-bus-launcher) did not start"
    "$programa" &
    kerimba=$!
    timeout 90 /usr/bin/python3 "$arbol"
    estado=$?
    kill "$kerimba" 2>/dev/null
    wait "$kerimba" 2>/dev/null
    exit "$estado"
fi

este=$(realpath "$0")
programa=$(realpath "$1")
arbol=$(realpath "$2")
for orden in dbus-run-session dbus-send xvfb-run; do
    command -v "$orden" >/dev/null || saltar "$orden is missing (scripts/deps installs it)"
done
[ -x /usr/libexec/at-spi-bus-launcher ] || saltar "at-spi2-core is not installed"
/usr/bin/python3 -c "import pyatspi" 2>/dev/null || saltar "python3-pyatspi is not installed"

dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkdir -p "$dir/casa" "$dir/trabajo" "$dir/run"
chmod 700 "$dir/run"
export KERIMBA_ATSPI_DIR=$dir
export HOME=$dir/casa XDG_RUNTIME_DIR=$dir/run
export XDG_CONFIG_HOME=$dir/casa/.config XDG_DATA_HOME=$dir/casa/.local/share
export XDG_CACHE_HOME=$dir/casa/.cache
# The offscreen platform has no accessibility bridge; the X one has.
export QT_QPA_PLATFORM=xcb QT_ACCESSIBILITY=1 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
unset DBUS_SESSION_BUS_ADDRESS AT_SPI_BUS_ADDRESS DISPLAY WAYLAND_DISPLAY
cd "$dir/trabajo" || exit 1
xvfb-run -a -s "-screen 0 1100x800x24 -nolisten tcp" \
    dbus-run-session -- "$este" --dentro "$programa" "$arbol" 2>"$dir/errores"
estado=$?
if [ ! -e "$dir/bus" ]; then
    cat "$dir/errores" >&2
    saltar "the D-Bus session or the X server did not start"
fi
# What the buses and the program said, without the daemon's notice that it may not raise
# its file limit.
grep -v "Failed to set fd limit" "$dir/errores" >&2
exit "$estado"
