#!/usr/bin/env bash
# Builds the Debian package with CPack and checks what it holds and what it
# depends on, without installing it, and that Debian's checker has nothing to
# say about it.
# Usage: deb_test.sh BUILD_DIR
set -euo pipefail
build=$1
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1 \
    || { cat "$out/cpack.log" >&2; fail "cpack"; }
debs=("$out"/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "expected one .deb, got: ${debs[*]}"
deb=${debs[0]}
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ "$(basename "$deb")" = "dedarezava_${version}_$(dpkg --print-architecture).deb" ] \
    || fail "file name $(basename "$deb")"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = dedarezava ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)'"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture"
[ "$(field Section)" = graphics ] || fail "Section"

# Every dependency, one per line without version, alternatives kept together.
depends=$(field Depends | tr ',' '\n' | sed 's/([^)]*)//g; s/^ *//; s/ *$//; s/  */ /g')
need() { grep -qxF "$1" <<<"$depends" || fail "Depends lacks '$1': $(field Depends)"; }
need libqt6core6
need libqt6gui6
need libqt6widgets6
need qt6-qpa-plugins
need qt6-translations-l10n
# The save dialog reads the Japanese names of file types from its files.
need shared-mime-info
# Linked directly, to tell why an X display could not be opened.
need libxcb1
need "fonts-monapo | fonts-ipafont-gothic"

contents=$(dpkg-deb -c "$deb")
has() {
    grep -qE "^$1 root/root +[0-9]+ [0-9-]+ [0-9:]+ \./usr/$2\$" <<<"$contents" \
        || fail "no $1 usr/$2 in:
$contents"
}
id=org.dedarezava.Dedarezava
has -rwxr-xr-x bin/dedarezava
has -rw-r--r-- "share/applications/$id.desktop"
has -rw-r--r-- "share/metainfo/$id.metainfo.xml"
has -rw-r--r-- share/doc/dedarezava/copyright
has -rw-r--r-- share/doc/dedarezava/changelog.gz
has -rw-r--r-- share/man/man1/dedarezava.1.gz
has -rw-r--r-- share/man/ja/man1/dedarezava.1.gz
for size in 32 64 128 256; do
    has -rw-r--r-- "share/icons/hicolor/${size}x$size/apps/dedarezava.png"
done

# The copyright file in Debian's format, with the licence of LICENSE.
copyright=$(dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/doc/dedarezava/copyright)
grep -qx 'License: MIT' <<<"$copyright" || fail "copyright has no 'License: MIT'"
# The holder is the program's author, whom the window's title names
# ("Dedarezava ver. 1.00a  by Dirararev").
grep -qx 'Copyright: 2026 Dirararev' <<<"$copyright" || fail "copyright holder"
grep -qx ' Permission is hereby granted, free of charge, to any person obtaining a copy' \
    <<<"$copyright" || fail "copyright lacks the licence text"
grep -qx ' \.' <<<"$copyright" || fail "copyright's blank lines are not ' .'"

fsys="$out/fsys"
mkdir "$fsys"
dpkg-deb -x "$deb" "$fsys"

# The repository's changelog: its latest entry is this version, and its
# signer is the Maintainer.
source_dir=$(sed -n 's/^Dedarezava_SOURCE_DIR:STATIC=//p' "$build/CMakeCache.txt")
zcat "$fsys/usr/share/doc/dedarezava/changelog.gz" | cmp -s - "$source_dir/desktop/changelog" \
    || fail "changelog.gz is not desktop/changelog"
changelog() { dpkg-parsechangelog -l "$source_dir/desktop/changelog" -S "$1"; }
[ "$(changelog Version)" = "$version" ] || fail "changelog's latest version is $(changelog Version)"
[ "$(field Maintainer)" = "$(changelog Maintainer)" ] \
    || fail "Maintainer '$(field Maintainer)' did not sign the changelog"
# One name for the author: the maintainer and the metainfo's developer are
# the copyright holder.
holder=$(sed -n 's/^Copyright: [0-9]* //p' <<<"$copyright")
[ "$(field Maintainer | sed 's/ <.*//')" = "$holder" ] || fail "Maintainer is not '$holder'"
grep -q "<developer_name>$holder</developer_name>" \
    "$fsys/usr/share/metainfo/org.dedarezava.Dedarezava.metainfo.xml" \
    || fail "the metainfo's developer is not '$holder'"
# The command line writes PNG as well as BMP, and the description says so.
# Read whole, as below: a pipe into grep -q could fail the writer with SIGPIPE.
description=$(field Description)
[[ $description == *'BMP or PNG'* ]] || fail "Description: $description"

# The manual page is the packaged program's: its version, every option its
# --help names, and the copyright holder of the copyright file.
# Not justified: stretched spaces would depend on how many lines came before.
manual=$(MANWIDTH=80 LC_ALL=C.UTF-8 man --nj -l "$fsys/usr/share/man/man1/dedarezava.1.gz" 2>&1)
grep -q "^dedarezava $version " <<<"$manual" || fail "manual page is not of $version:
$manual"
options=$("$fsys/usr/bin/dedarezava" --help | grep -oE -- '--[a-z]+' | sort -u)
[ -n "$options" ] || fail "--help names no option"
for option in $options; do
    grep -qF -- "$option" <<<"$manual" || fail "manual page lacks $option"
done
# Its sections, in order: the command line (its options are part of the
# description), then the window, who wrote it
# and the copyright, that on a line of its own before the licence.
sections=$(grep -E '^[A-Z][A-Z ]+$' <<<"$manual" | tr '\n' ' ')
[ "$sections" = "NAME SYNOPSIS DESCRIPTION WINDOW EXAMPLES AUTHOR COPYRIGHT " ] \
    || fail "manual page's sections: $sections"
section() { sed -n "/^$1\$/,/^[A-Z]/p" <<<"$manual" | sed '1d;$d'; }
copyright_lines=$(section COPYRIGHT | sed 's/^ *//' | grep -v '^$')
[ "$(sed -n 1p <<<"$copyright_lines")" = "Copyright © 2026 $holder" ] \
    || fail "manual page's copyright line: $(sed -n 1p <<<"$copyright_lines")"
[[ $(sed -n 2p <<<"$copyright_lines") == 'License MIT'* ]] \
    || fail "manual page's licence is not on a line of its own: $copyright_lines"
grep -qx " *Written by $holder\." <<<"$(section AUTHOR)" || fail "manual page's author"
# The window's part names every button's key, plain and with Alt, the keep
# switch, Save and the edit boxes.
window=$(section WINDOW)
for word in Alt 保存する Save "edit boxes" 'x=' 'w=' 再帰数 色ナンバー; do
    grep -qF -- "$word" <<<"$window" || fail "the manual's window part lacks '$word'"
done
for keys in "4, 6" "8, 2" "-, +" "D " "P " "C " "9, 3" "S "; do
    grep -qE -- "^ {7}$keys" <<<"$window" || fail "the manual's window part lacks the keys $keys"
done

# The Japanese page beside it: made from the Japanese --help, its sections
# named in Japanese in the same order, every option, the same keys and the
# author in Japanese.
manual=$(MANWIDTH=80 LC_ALL=C.UTF-8 man --nj -l "$fsys/usr/share/man/ja/man1/dedarezava.1.gz" 2>/dev/null)
sections=$(grep -E '^[^ ]' <<<"$manual" | sed -n '2,$p' | sed '$d' | tr '\n' ' ')
[ "$sections" = "名前 書式 説明 ウィンドウ 例 作者 著作権 " ] \
    || fail "Japanese manual page's sections: $sections"
japanese_help=$(LC_ALL=ja_JP.UTF-8 "$fsys/usr/bin/dedarezava" --help)
[[ $japanese_help == 使用法:* ]] || fail "--help under ja_JP.UTF-8 is not Japanese: $japanese_help"
for option in $options; do
    grep -qF -- "$option" <<<"$manual" || fail "Japanese manual page lacks $option"
done
window=$(sed -n '/^ウィンドウ$/,/^例$/p' <<<"$manual")
for keys in "4, 6" "8, 2" "-, +" "D " "P " "C " "9, 3" "S "; do
    grep -qE -- "^ {7}$keys" <<<"$window" || fail "the Japanese window part lacks the keys $keys"
done
grep -qx " *作者 $holder。" <<<"$(sed -n '/^作者$/,/^著作権$/p' <<<"$manual")" \
    || fail "Japanese manual page's author"

# Debian's checker, at its most talkative, says nothing: no tag, and no word
# about running as root, as CI does.
# A sanitizer build is unoptimised, where the C library's checked functions
# do not exist; the package users get comes from an optimised build.
suppress=()
grep -q '^DEDAREZAVA_SANITIZE:BOOL=ON$' "$build/CMakeCache.txt" \
    && suppress=(--suppress-tags hardening-no-fortify-functions)
status=0
report=$(lintian --no-user-dirs --allow-root --no-cfg --ignore-lintian-env -I --pedantic \
                 --color never "${suppress[@]}" "$deb" 2>&1) || status=$?
# A build ID is a hash, and its bytes may now and then spell a word the
# spelling check knows (one build's held "cYmK"). Such a hit says nothing of
# the program's texts, so it is dropped when the word is nowhere else.
binary="$fsys/usr/bin/dedarezava"
objcopy --remove-section=.note.gnu.build-id "$binary" "$out/without-build-id"
kept=
# Read whole, not piped into grep -q: with pipefail an early match could fail
# strings with SIGPIPE and read as no match.
binary_strings=$(strings -a "$out/without-build-id")
while IFS= read -r line; do
    [ -n "$line" ] || continue
    if [[ $line =~ ^I:\ dedarezava:\ spelling-error-in-binary\ ([^ ]+)\ .*\[usr/bin/dedarezava\]$ ]] \
        && [[ $binary_strings != *"${BASH_REMATCH[1]}"* ]]; then
        continue
    fi
    kept+="$line"$'\n'
done <<<"$report"
[ -z "$kept" ] && [ "$status" -eq 0 ] || fail "lintian -I --pedantic (exit $status):
$kept"
echo "deb test passed: $(basename "$deb")"
