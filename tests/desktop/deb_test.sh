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
for size in 32 64 128 256; do
    has -rw-r--r-- "share/icons/hicolor/${size}x$size/apps/dedarezava.png"
done

# The copyright file in Debian's format, with the licence of LICENSE.
copyright=$(dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/doc/dedarezava/copyright)
grep -qx 'License: MIT' <<<"$copyright" || fail "copyright has no 'License: MIT'"
grep -qx 'Copyright: 2026 Dedarezava' <<<"$copyright" || fail "copyright holder"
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

# The manual page is the packaged program's: its version, every option its
# --help names, and the copyright holder of the copyright file.
# Not justified: stretched spaces would depend on how many lines came before.
manual=$(MANWIDTH=80 man --nj -l "$fsys/usr/share/man/man1/dedarezava.1.gz" 2>&1)
grep -q "^dedarezava $version " <<<"$manual" || fail "manual page is not of $version:
$manual"
options=$("$fsys/usr/bin/dedarezava" --help | grep -oE -- '--[a-z]+' | sort -u)
[ -n "$options" ] || fail "--help names no option"
for option in $options; do
    grep -qF -- "$option" <<<"$manual" || fail "manual page lacks $option"
done
holder=$(sed -n 's/^Copyright: //p' <<<"$copyright")
grep -qE "Copyright (©|\(C\)) $holder" <<<"$manual" \
    || fail "manual page's copyright is not the copyright file's '$holder'"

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
while IFS= read -r line; do
    [ -n "$line" ] || continue
    if [[ $line =~ ^I:\ dedarezava:\ spelling-error-in-binary\ ([^ ]+)\ .*\[usr/bin/dedarezava\]$ ]] \
        && ! strings -a "$out/without-build-id" | grep -qF -- "${BASH_REMATCH[1]}"; then
        continue
    fi
    kept+="$line"$'\n'
done <<<"$report"
[ -z "$kept" ] && [ "$status" -eq 0 ] || fail "lintian -I --pedantic (exit $status):
$kept"
echo "deb test passed: $(basename "$deb")"
