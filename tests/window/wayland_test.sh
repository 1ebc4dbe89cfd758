#!/usr/bin/env bash
# Starts weston on the X server that with_xvfb.sh gives, runs the Wayland
# test program against it and stops weston again. Weston's X11 backend needs
# no GPU (pixman draws) and gives a seat, so xdotool's keys and clicks on its
# X window reach Wayland clients; --debug lets weston-screenshooter take
# pictures of what weston shows.
# usage: with_xvfb.sh wayland_test.sh TEST_PROGRAM
set -euo pipefail
test_program=$1

skip() { echo "SKIP: $*"; exit 77; }
command -v weston >/dev/null || skip "weston is not installed"
command -v weston-screenshooter >/dev/null || skip "weston-screenshooter is not installed"
plugins=$(qtpaths6 --query QT_INSTALL_PLUGINS)
[ -e "$plugins/platforms/libqwayland-generic.so" ] \
    || skip "Qt's Wayland platform plugin (qt6-wayland) is not installed"

runtime=$(mktemp -d)
chmod 700 "$runtime"
weston=
cleanup() {
    [ -z "$weston" ] || { kill "$weston" 2>/dev/null; wait "$weston" 2>/dev/null; }
    rm -rf "$runtime"
}
trap cleanup EXIT
export XDG_RUNTIME_DIR=$runtime
export WAYLAND_DISPLAY=dedarezava-test

# A plain desktop in one colour (the test program finds windows against
# it) and no panel with a clock that changes.
cat >"$runtime/weston.ini" <<'EOF'
[core]
idle-time=0
[shell]
background-color=0xff204060
panel-position=none
locking=false
EOF
# 800 x 600 on the 1024 x 768 X screen, so the pointer can leave weston's
# window and come back in where a click is meant.
weston --config="$runtime/weston.ini" --backend=x11-backend.so --use-pixman --debug \
    --socket="$WAYLAND_DISPLAY" --width=800 --height=600 >"$runtime/weston.log" 2>&1 &
weston=$!
ready=
for _ in $(seq 100); do
    if [ -S "$runtime/$WAYLAND_DISPLAY" ] \
        && (cd "$runtime" && weston-screenshooter >/dev/null 2>&1); then
        ready=1
        break
    fi
    sleep 0.1
done
rm -f "$runtime"/wayland-screenshot*.png
[ -n "$ready" ] || { cat "$runtime/weston.log" >&2; echo "weston did not start" >&2; exit 1; }

status=0
"$test_program" || status=$?
[ "$status" = 0 ] || sed 's/^/weston: /' "$runtime/weston.log" >&2
exit "$status"
