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
# A picture named alone is for the window to open, not a refused argument:
# it needs a display as the window does.
status=0
message=$(bare "$program" picture.png 2>&1) || status=$?
[ "$status" = 2 ] || fail "picture.png exited $status"
[[ $message == "dedarezava: No display to open the window on "* ]] || fail "picture.png said: $message"

# The window itself needs a display. Without one, or with one that cannot be
# reached, one line says which and why, and the status is 2: none of Qt's
# lines or of the libraries' under it, and no abort.
# An X display number that no server has taken: none has its lock file.
free=99
while [ -e "/tmp/.X$free-lock" ] || [ -e "/tmp/.X11-unix/X$free" ]; do free=$((free + 1)); done
runtime="$dir/runtime"
mkdir -m 700 "$runtime"
# Rows: what the row shows | the environment | the line expected (an
# extended regular expression, whole). No X server answers at :$free, and
# the reason is the system's, so it is matched loosely; the Wayland socket's
# is "No such file or directory".
rows=(
"no display at all||^dedarezava: No display to open the window on .*'--render FILE' writes a picture without one\.\$"
"empty variables count as none, as Qt takes them|DISPLAY= WAYLAND_DISPLAY= QT_QPA_PLATFORM=|^dedarezava: No display to open the window on .*'--render FILE' writes a picture without one\.\$"
"X display without a server|DISPLAY=:$free|^dedarezava: Cannot open the window on the X display ':$free': [A-Z][^:]*\.\$"
"Wayland display without a socket|QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY=nosuch XDG_RUNTIME_DIR=$runtime|^dedarezava: Cannot open the window on the Wayland display 'nosuch' \($runtime/nosuch\): No such file or directory\.\$"
"both tried, Wayland first, as Qt does|WAYLAND_DISPLAY=nosuch XDG_RUNTIME_DIR=$runtime DISPLAY=:$free|^dedarezava: Cannot open the window on the Wayland display 'nosuch' \($runtime/nosuch\): No such file or directory; nor on the X display ':$free': [A-Z][^:]*\.\$"
"no runtime folder for Wayland, which libwayland would say in its own words|QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY=nosuch|^dedarezava: Cannot open the window on the Wayland display 'nosuch': XDG_RUNTIME_DIR is not set\.\$"
# In Japanese for a ja locale, the system's reason too (no Latin letter in
# it), whether or not the system has the locale and its catalogue.
"no display at all, in Japanese|LANG=ja_JP.UTF-8|^dedarezava: ウィンドウを開くディスプレイがありません .*'--render FILE' ならディスプレイなしで画像を書き込めます。\$"
"X display without a server, in Japanese|LANG=ja_JP.UTF-8 DISPLAY=:$free|^dedarezava: ウィンドウを開けません: X ディスプレイ ':$free': [^A-Za-z:]+。\$"
"both tried, in Japanese|LC_MESSAGES=ja_JP.UTF-8 WAYLAND_DISPLAY=nosuch XDG_RUNTIME_DIR=$runtime DISPLAY=:$free|^dedarezava: ウィンドウを開けません: Wayland ディスプレイ 'nosuch' \($runtime/nosuch\): そのようなファイルやディレクトリはありません。X ディスプレイ ':$free': [^A-Za-z:]+。\$"
)
# A system in another language, whose C library speaks it (a locale of the
# test's own, through LOCPATH): the line is English, the reason too, as
# no X server's socket is found or answers.
locales="$dir/locales"
mkdir "$locales"
for locale in de_DE ja_JP; do
    localedef -i "$locale" -f UTF-8 "$locales/$locale.UTF-8" 2>/dev/null || true
done
if [ -d "$locales/de_DE.UTF-8" ] && [ -d "$locales/ja_JP.UTF-8" ]; then
    rows+=(
"German system, English line|LOCPATH=$locales LC_ALL=de_DE.UTF-8 DISPLAY=:$free|^dedarezava: Cannot open the window on the X display ':$free': (Connection refused|No such file or directory)\.\$"
"Japanese system, Japanese line|LOCPATH=$locales LC_ALL=ja_JP.UTF-8 DISPLAY=:$free|^dedarezava: ウィンドウを開けません: X ディスプレイ ':$free': [^A-Za-z:]+。\$"
    )
else
    echo "SKIP: the German and Japanese system rows: localedef cannot make those locales here"
fi
for row in "${rows[@]}"; do
    IFS='|' read -r what variables expected <<<"$row"
    status=0
    # A clean environment but for the sanitizers' settings, so that a
    # desktop session's variables cannot change which display is tried.
    # shellcheck disable=SC2086
    env -i PATH="$PATH" HOME="$HOME" ASAN_OPTIONS="${ASAN_OPTIONS:-}" LSAN_OPTIONS="${LSAN_OPTIONS:-}" \
        UBSAN_OPTIONS="${UBSAN_OPTIONS:-}" $variables "$program" </dev/null >"$dir/out" 2>"$dir/err" \
        || status=$?
    [ "$status" = 2 ] || fail "$what: exited $status: $(cat "$dir/err")"
    [ ! -s "$dir/out" ] || fail "$what: wrote to standard output: $(cat "$dir/out")"
    [ "$(wc -l <"$dir/err")" = 1 ] || fail "$what: said more than one line:
$(cat "$dir/err")"
    grep -Eq "$expected" "$dir/err" || fail "$what: said: $(cat "$dir/err")"
done
echo "no-display test passed"
