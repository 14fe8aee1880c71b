#!/bin/sh
# Runs a command beside a fresh, unlocked desktop keyring on the session bus of dbus-run-session.
# usage: dbus-run-session -- sh with-keyring.sh COMMAND [ARGS...]
set -e
mkdir -p "$HOME"
printf '%s' "${KEYRING_PW:-ci-pw}" | gnome-keyring-daemon --unlock --components=secrets >/dev/null
# --unlock returns before the daemon owns its bus name.
i=0
until dbus-send --session --print-reply --dest=org.freedesktop.DBus / \
    org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q 'boolean true'
do i=$((i+1)); [ $i -le 100 ] || { echo "no secret service" >&2; exit 1; }; sleep 0.05; done
# The test process gives itself a private environment; it takes the bus address from here.
export TALVORIUM_LIVE_BUS_ADDRESS="$DBUS_SESSION_BUS_ADDRESS"
exec "$@"
