#!/usr/bin/env bash
# Installs the build into a staging folder, as a package build would, and
# holds the desktop files against the desktop's own validators.
# Usage: install_test.sh BUILD_DIR
set -euo pipefail
build=$1
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

DESTDIR="$stage" cmake --install "$build" --prefix /usr >/dev/null
usr=$stage/usr
id=org.dedarezava.Dedarezava
desktop=$usr/share/applications/$id.desktop
metainfo=$usr/share/metainfo/$id.metainfo.xml

[ -x "$usr/bin/dedarezava" ] || fail "no executable usr/bin/dedarezava"
[ -f "$desktop" ] || fail "no $id.desktop"
[ -f "$metainfo" ] || fail "no $id.metainfo.xml"
grep -q 'License: MIT' "$usr/share/doc/dedarezava/copyright" || fail "copyright names no MIT licence"

# Nothing but the program and its desktop files: no test or tool binaries.
expected="bin/dedarezava
share/applications/$id.desktop
share/doc/dedarezava/changelog.gz
share/doc/dedarezava/copyright
share/icons/hicolor/128x128/apps/dedarezava.png
share/icons/hicolor/256x256/apps/dedarezava.png
share/icons/hicolor/32x32/apps/dedarezava.png
share/icons/hicolor/64x64/apps/dedarezava.png
share/man/ja/man1/dedarezava.1.gz
share/man/man1/dedarezava.1.gz
share/metainfo/$id.metainfo.xml"
actual=$(cd "$usr" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
[ "$actual" = "$(LC_ALL=C sort <<<"$expected")" ] || fail "installed files differ:
$actual"

# Validators: not even a hint (such as an entry listed under two menus).
validation=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate: $validation"
[ -z "$validation" ] || fail "desktop-file-validate says: $validation"
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli validate"
# The metainfo against the tree: launchable, icon and desktop file agree.
appstreamcli validate-tree --no-net "$stage" || fail "appstreamcli validate-tree"

# The entry starts the program, with the PNG opened if one is given (its
# view), by the icon installed.
key() { sed -n "s/^$1=//p" "$desktop"; }
[ "$(key Exec)" = "dedarezava %f" ] || fail "Exec is '$(key Exec)'"
[ "$(key MimeType)" = "image/png;" ] || fail "MimeType is '$(key MimeType)'"
[ "$(key Icon)" = dedarezava ] || fail "Icon is '$(key Icon)'"
[ "$(key Name)" = "Dedarezava by Dirararev" ] || fail "Name is '$(key Name)'"
# One main category, so the menu lists the entry once.
[ "$(key Categories)" = "Graphics;2DGraphics;RasterGraphics;Viewer;" ] || fail "Categories"
# The task bar joins an X11 window to this entry by its WM_CLASS class,
# which Qt takes from the application's name, the program's title; a
# Wayland window by its app id, the entry's own name (wayland_test checks
# both against the running program).
[ "$(key StartupWMClass)" = "Dedarezava by Dirararev" ] || fail "StartupWMClass is '$(key StartupWMClass)'"
grep -q '<launchable type="desktop-id">'"$id"'.desktop</launchable>' "$metainfo" \
    || fail "metainfo does not launch $id.desktop"
grep -q '<project_license>MIT</project_license>' "$metainfo" || fail "project_license"
grep -Eq '<metadata_license>(FSFAP|CC0-1.0)</metadata_license>' "$metainfo" \
    || fail "metadata_license"
grep -q '<content_rating type="oars-1.1"' "$metainfo" || fail "content rating"
urls=$(grep -E 'https?://' "$metainfo" || true)
if [[ -n $urls ]] && grep -qv 'xmlns' <<<"$urls"; then
    fail "metainfo refers to the network"
fi

# English by default, Japanese for ja, in the menu entry and in the
# metainfo alike: a default text of ASCII alone, a ja one with Japanese in it.
english() { [ -n "$1" ] && ! LC_ALL=C grep -q '[^ -~]' <<<"$1"; }
# Kana or kanji, whatever the test's own locale.
japanese() { LC_ALL=C.UTF-8 grep -qP '[\x{3040}-\x{30ff}\x{3400}-\x{9fff}\x{ff61}-\x{ff9f}]' <<<"$1"; }
[ "$(key 'Name\[ja\]')" = "Dedarezava by Dirararev" ] || fail "Name[ja] is '$(key 'Name\[ja\]')'"
for field in GenericName Comment Keywords; do
    english "$(key "$field")" || fail "$field is not English: '$(key "$field")'"
    japanese "$(key "$field\\[ja\\]")" || fail "$field[ja] is not Japanese: '$(key "$field\\[ja\\]")'"
done
# A search for a mode by the window's own word finds the entry: its radio
# buttons' captions, in their half-width and full-width katakana, and the
# exponential map's 超越関数.
IFS=';' read -ra keywords_ja <<<"$(key 'Keywords\[ja\]')"
for word in 超越関数 マンデルブロ ジュリア ﾏﾝﾃﾞﾙﾌﾞﾛ ｼﾞｭﾘｱ; do
    [[ " ${keywords_ja[*]} " == *" $word "* ]] || fail "Keywords[ja] lacks $word: ${keywords_ja[*]}"
done
# The metainfo's summary and every paragraph of its description, each
# followed by its Japanese version.
# element NAME [ATTRIBUTES]: the text of a one-line element.
element() { sed -n "s|^ *<$1${2:+ $2}>\(.*\)</$1>\$|\1|p" "$metainfo"; }
english "$(element summary)" || fail "summary is not English: '$(element summary)'"
japanese "$(element summary 'xml:lang="ja"')" || fail "summary has no Japanese version"
[ "$(element name 'xml:lang="ja"')" = "Dedarezava by Dirararev" ] || fail "name has no Japanese version"
paragraphs=$(sed -n '/<description>/,/<\/description>/p' "$metainfo" | tr -d '\n' \
             | grep -o '<p[^>]*>[^<]*</p>')
[ "$(grep -c '^<p>' <<<"$paragraphs")" -ge 2 ] || fail "description has fewer than two paragraphs"
previous=
while IFS= read -r paragraph; do
    text=$(sed 's|<[^>]*>||g; s/  */ /g' <<<"$paragraph")
    if [[ $paragraph == '<p>'* ]]; then
        [ -z "$previous" ] || fail "a paragraph has no Japanese version: $previous"
        english "$(tr -d '×↦' <<<"$text")" || fail "a default paragraph is not English: $text"
        previous=$text
    else
        [[ $paragraph == '<p xml:lang="ja">'* ]] && [ -n "$previous" ] && japanese "$text" \
            || fail "not the Japanese version of the paragraph before: $paragraph"
        previous=
    fi
done <<<"$paragraphs"
[ -z "$previous" ] || fail "the last paragraph has no Japanese version"

# Each icon is a PNG of the size its folder names (width and height are the
# big-endian words at bytes 16 and 20).
for size in 32 64 128 256; do
    png=$usr/share/icons/hicolor/${size}x$size/apps/dedarezava.png
    [ "$(head -c 8 "$png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "$png is no PNG"
    dims=$(od -An -tu1 -j16 -N8 "$png" | awk '{print $3*256+$4, $7*256+$8}')
    [ "$dims" = "$size $size" ] || fail "$png is $dims"
done

# The installed program runs from the staging folder.
[ "$("$usr/bin/dedarezava" --version | sed -n 1p)" = "dedarezava $(sed -n 's/.*<release version="\([^"]*\)".*/\1/p' "$metainfo")" ] \
    || fail "--version does not match the metainfo release"
echo "install test passed"
