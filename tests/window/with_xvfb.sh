#!/usr/bin/env bash
# Runs a command against a private Xvfb server, so that the test sees real
# X input and painting without a desktop. With --wm first, a light window
# manager (openbox) runs on it too, as on a desktop: it frames the windows
# and gives the focus back to a window when its dialog closes.
# usage: with_xvfb.sh [--wm] COMMAND...
set -euo pipefail
wm=
if [[ ${1:-} == --wm ]]; then
    wm=1
    shift
fi
fdfile=$(mktemp)
Xvfb -displayfd 5 -screen 0 1024x768x24 -nolisten tcp 5>"$fdfile" 2>/dev/null &
xvfb=$!
pids=$xvfb
trap 'kill $pids 2>/dev/null; wait $pids 2>/dev/null; rm -f "$fdfile"' EXIT
for _ in $(seq 100); do
    [ -s "$fdfile" ] && break
    sleep 0.1
done
[ -s "$fdfile" ] || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$fdfile")"
export QT_QPA_PLATFORM=xcb
if [[ -n $wm ]]; then
    openbox --sm-disable >/dev/null 2>&1 &
    wmpid=$!
    pids="$wmpid $xvfb"
    # xprop's output is read whole: with pipefail, grep -q ending early could
    # fail xprop with SIGPIPE.
    wm_running() { [[ $(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null || true) == *'window id'* ]]; }
    for _ in $(seq 100); do
        wm_running && break
        sleep 0.1
    done
    wm_running || { echo "openbox did not start" >&2; exit 1; }
fi
"$@"
