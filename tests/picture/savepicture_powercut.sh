#!/usr/bin/env bash
# A save that has returned survives a power cut. Each row saves onto a
# loop-mounted file system and shuts that file system down at once, as a
# power cut would, mounts it again and compares the bytes. xfs_io's
# shutdown -f writes the journal and nothing else that is still in memory:
# without the file's flush the kernel keeps the picture in memory for up to
# 30 seconds and the file comes back empty, the old picture and the new one
# both gone. A plain shutdown loses the journal too: then the new name is
# only there if the folder was flushed after it was given. ext4 is mounted
# with noauto_da_alloc, which drops its own flush on a rename over an
# existing file.
# usage: savepicture_powercut.sh SAVE_PROBE DEDAREZAVA
# Exits with 77 (skipped) without root, loop devices or the tools.
set -euo pipefail
probe=$1
program=$2

skip() { echo "SKIP: $*"; exit 77; }
[[ $(id -u) -eq 0 ]] || skip "needs root to mount file systems on loop devices"
command -v setpriv >/dev/null && id nobody >/dev/null 2>&1 || skip "needs setpriv and the user nobody"
for tool in mkfs.xfs mkfs.ext4 xfs_io losetup; do
    command -v "$tool" >/dev/null || skip "needs $tool (xfsprogs, e2fsprogs, util-linux)"
done

dir=$(mktemp -d)
mnt=$dir/mnt
cleanup() {
    mountpoint -q "$mnt" 2>/dev/null && umount "$mnt"
    rm -rf "$dir"
}
trap cleanup EXIT
mkdir "$mnt"

# A copy that nobody may run (the build tree may be closed to it).
chmod 755 "$dir"
cp "$probe" "$dir/save_probe"
chmod 755 "$dir/save_probe"
# The bytes each writer saves, written to a plain new file.
"$probe" "$dir/new-probe"
"$program" --render "$dir/new-cli"

# XFS needs at least 300 MB; the image files are sparse.
truncate -s 320M "$dir/xfs.img" "$dir/ext4.img"
mkfs.xfs -q -f "$dir/xfs.img"
mkfs.ext4 -q -F "$dir/ext4.img"
mount -o loop "$dir/xfs.img" "$mnt" 2>/dev/null || skip "cannot mount a loop device here"
umount "$mnt"

failures=0
fail() { echo "FAIL: $row: $*" >&2; failures=$((failures + 1)); }

# fs, its mount options, the shutdown (-f: the journal is written; plain:
# it is lost), who saves, and what: a new file, a file that is already on
# the disk (written and flushed before the save), or a new file saved by
# nobody into a folder it may write in but not read (its entry then goes to
# the disk with the whole file system, syncfs).
table=(
# fs   options          cut   via   case
"xfs   defaults         plain probe new"
"xfs   defaults         plain probe replace"
"xfs   defaults         plain probe unreadable-folder"
"xfs   defaults         -f    probe new"
"xfs   defaults         -f    probe replace"
"xfs   defaults         -f    cli   new"
"xfs   defaults         -f    cli   replace"
"xfs   defaults         -f    probe unreadable-folder"
"ext4  noauto_da_alloc  -f    probe new"
"ext4  noauto_da_alloc  -f    probe replace"
"ext4  noauto_da_alloc  -f    cli   replace"
)

n=0
for line in "${table[@]}"; do
    read -r fs options cut via case <<<"$line"
    n=$((n + 1))
    row="$n $fs $cut $via $case"
    mount -o "loop,$options" "$dir/$fs.img" "$mnt"
    target=$mnt/case$n.bmp
    as=()
    if [[ $case == replace ]]; then
        printf 'the picture saved last time\n' > "$target"
        sync
    elif [[ $case == unreadable-folder ]]; then
        mkdir -m 733 "$mnt/case$n"
        sync
        target=$mnt/case$n/picture.bmp
        as=(setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups)
    fi
    status=0
    if [[ $via == probe ]]; then
        "${as[@]}" "$dir/save_probe" "$target" >"$dir/out" 2>&1 || status=$?
    else
        "$program" --render "$target" >"$dir/out" 2>&1 || status=$?
    fi
    # The power goes the moment the save has returned.
    if [[ $cut == -f ]]; then
        xfs_io -x -c "shutdown -f" "$mnt"
    else
        xfs_io -x -c "shutdown" "$mnt"
    fi
    umount "$mnt"
    mount -o "loop,$options" "$dir/$fs.img" "$mnt"
    [[ $status -eq 0 ]] || fail "status $status: $(tr '\n' ' ' < "$dir/out")"
    if ! cmp -s "$target" "$dir/new-$via"; then
        fail "after the power cut the file has $(stat -c %s "$target" 2>/dev/null || echo no) bytes, not the picture's $(stat -c %s "$dir/new-$via")"
    fi
    listing=$({ ls -A "$(dirname "$target")" 2>/dev/null || true; } | { grep -v '^lost+found$' || true; } | tr '\n' ' ')
    [[ $listing == "$(basename "$target") " ]] || fail "folder holds: $listing"
    rm -rf "$target" "$mnt/case$n"
    umount "$mnt"
done

[[ $failures -eq 0 ]] || { echo "$failures failures" >&2; exit 1; }
echo "power cuts after saving: all $n rows kept the picture"
