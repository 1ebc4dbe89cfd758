#!/usr/bin/env bash
# Builds the Debian package with CPack and checks what it holds and what it
# depends on, without installing it.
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
echo "deb test passed: $(basename "$deb")"
