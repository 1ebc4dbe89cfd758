#!/usr/bin/env bash
# The command line on a machine without any display: no X server, no
# platform chosen. Had the program made a GUI application object first, Qt
# would abort for want of a platform plugin.
# Usage: nodisplay_test.sh PROGRAM
set -euo pipefail
program=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
bare() { env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$@"; }

bare "$program" --render "$dir/a.bmp" --mode julia --detailed || fail "render exited $?"
# 54 header bytes and 200 rows of 600.
[ "$(stat -c %s "$dir/a.bmp")" = 120054 ] || fail "a.bmp is $(stat -c %s "$dir/a.bmp") bytes"
[ "$(head -c 2 "$dir/a.bmp")" = BM ] || fail "a.bmp is no BMP"

# Even with the X11 platform asked for, a batch render never reaches it.
env -u DISPLAY QT_QPA_PLATFORM=xcb "$program" --render "$dir/b.bmp" --mode julia --detailed \
    || fail "render with xcb asked for exited $?"
cmp -s "$dir/a.bmp" "$dir/b.bmp" || fail "the two renders differ"

bare "$program" --version >/dev/null || fail "--version exited $?"
bare "$program" --help >/dev/null || fail "--help exited $?"
status=0
message=$(bare "$program" -reverse 2>&1) || status=$?
[ "$status" = 2 ] || fail "-reverse exited $status"
[ "$message" = "dedarezava: Unknown option '-reverse'." ] || fail "-reverse said: $message"

# The window itself needs a display: one line says so and names what works
# without one, instead of Qt's own lines and an abort.
status=0
bare "$program" </dev/null >"$dir/out" 2>"$dir/err" || status=$?
[ "$status" = 2 ] || fail "the window without a display exited $status: $(cat "$dir/err")"
[ ! -s "$dir/out" ] || fail "the window without a display wrote to standard output: $(cat "$dir/out")"
[ "$(wc -l <"$dir/err")" = 1 ] || fail "the window without a display said more than one line:
$(cat "$dir/err")"
grep -q "^dedarezava: No display to open the window on .*'--render FILE' writes a picture without one\.$" "$dir/err" \
    || fail "the window without a display said: $(cat "$dir/err")"
# Empty variables are no display either, as Qt treats them.
status=0
message=$(env DISPLAY= WAYLAND_DISPLAY= QT_QPA_PLATFORM= "$program" 2>&1 </dev/null) || status=$?
[ "$status" = 2 ] || fail "with empty display variables exited $status: $message"
[ "$message" = "$(cat "$dir/err")" ] || fail "with empty display variables said: $message"
echo "no-display test passed"
