#!/usr/bin/env bash
# A save that has returned survives a power cut. Each row saves onto a
# loop-mounted file system and shuts that file system down at once, as a
# power cut would (xfs_io's shutdown: the journal is written, nothing else
# that is still in memory), mounts it again and compares the bytes. Without
# the flushes the kernel keeps the picture in memory for up to 30 seconds
# and the file comes back empty: the old picture and the new one both gone.
# ext4 is mounted with noauto_da_alloc, which drops its own flush on a
# rename over an existing file.
# usage: savepicture_powercut.sh SAVE_PROBE DEDAREZAVA
# Exits with 77 (skipped) without root, loop devices or the tools.
set -euo pipefail
probe=$1
program=$2

skip() { echo "SKIP: $*"; exit 77; }
[[ $(id -u) -eq 0 ]] || skip "needs root to mount file systems on loop devices"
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

# fs, its mount options, who saves, and what: a new file, or a file that is
# already on the disk (written and flushed before the save).
table=(
# fs   options          via   case
"xfs   defaults         probe new"
"xfs   defaults         probe replace"
"xfs   defaults         cli   new"
"xfs   defaults         cli   replace"
"ext4  noauto_da_alloc  probe new"
"ext4  noauto_da_alloc  probe replace"
"ext4  noauto_da_alloc  cli   replace"
)

n=0
for line in "${table[@]}"; do
    read -r fs options via case <<<"$line"
    n=$((n + 1))
    row="$n $fs $via $case"
    mount -o "loop,$options" "$dir/$fs.img" "$mnt"
    target=$mnt/case$n.bmp
    if [[ $case == replace ]]; then
        printf 'the picture saved last time\n' > "$target"
        sync
    fi
    status=0
    if [[ $via == probe ]]; then
        "$probe" "$target" >"$dir/out" 2>&1 || status=$?
    else
        "$program" --render "$target" >"$dir/out" 2>&1 || status=$?
    fi
    # The power goes the moment the save has returned.
    xfs_io -x -c "shutdown -f" "$mnt"
    umount "$mnt"
    mount -o "loop,$options" "$dir/$fs.img" "$mnt"
    [[ $status -eq 0 ]] || fail "status $status: $(tr '\n' ' ' < "$dir/out")"
    if ! cmp -s "$target" "$dir/new-$via"; then
        fail "after the power cut the file has $(stat -c %s "$target" 2>/dev/null || echo no) bytes, not the picture's $(stat -c %s "$dir/new-$via")"
    fi
    listing=$(ls -A "$mnt" | grep -v '^lost+found$' | tr '\n' ' ')
    [[ $listing == "case$n.bmp " ]] || fail "folder holds: $listing"
    rm -f "$target"
    umount "$mnt"
done

[[ $failures -eq 0 ]] || { echo "$failures failures" >&2; exit 1; }
echo "power cuts after saving: all $n rows kept the picture"
