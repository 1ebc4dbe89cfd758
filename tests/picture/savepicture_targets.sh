#!/usr/bin/env bash
# Saving onto what is already there, through the save code (save_probe) and
# through the command line (dedarezava --render): devices, another user's
# file, folders that refuse a temporary file, a full file system and a file
# size limit. Each row says the outcome and what the target is afterwards.
# usage: savepicture_targets.sh SAVE_PROBE DEDAREZAVA
# Exits with 77 (skipped) without root: it needs mknod, mount and setpriv.
set -euo pipefail
probe=$1
program=$2

if [[ $(id -u) -ne 0 ]] || ! command -v setpriv >/dev/null \
    || ! id nobody >/dev/null 2>&1 || ! id daemon >/dev/null 2>&1; then
    echo "SKIP: needs root, setpriv and the users nobody and daemon (mknod, mount -t tmpfs)"
    exit 77
fi

dir=$(mktemp -d)
cleanup() {
    mountpoint -q "$dir/small" 2>/dev/null && umount "$dir/small"
    rm -rf "$dir"
}
trap cleanup EXIT
chmod 755 "$dir"
mkdir "$dir/small"
if ! mount -t tmpfs -o size=512k,mode=755 tmpfs "$dir/small"; then
    echo "SKIP: cannot mount a tmpfs here"
    exit 77
fi

# The build tree may not be open to nobody; copies in the test's folder are.
cp "$probe" "$dir/save_probe"
cp "$program" "$dir/dedarezava"
chmod 755 "$dir/save_probe" "$dir/dedarezava"

# The bytes each writer saves, written to a plain new file.
"$dir/save_probe" "$dir/new-probe"
"$dir/dedarezava" --render "$dir/new-cli"

old='the picture saved last time'
failures=0
fail() { echo "FAIL: $row: $*" >&2; failures=$((failures + 1)); }

# Leaves bytes of free space on the small tmpfs (in 4 KiB pages).
leave_free() {
    rm -f "$dir/small/filler"
    local avail
    avail=$(df -B1 --output=avail "$dir/small" | tail -1)
    head -c $((avail - $1)) /dev/zero > "$dir/small/filler"
}

# Makes the case's target (and what else the case needs) in folder $1.
setup() {
    local folder=$1 kind=$2
    case $kind in
        null-copy) mknod "$folder/target" c 1 3 ;;
        full-copy) mknod "$folder/target" c 1 7 ;;
        others-file)
            echo "$old" > "$folder/target"
            chown daemon:daemon "$folder/target"; chmod 640 "$folder/target" ;;
        readonly-folder)
            echo "$old" > "$folder/target"
            chown nobody "$folder/target"; chmod 755 "$folder" ;;
        sticky-folder)
            echo "$old" > "$folder/target"
            chown daemon:daemon "$folder/target"; chmod 666 "$folder/target"
            chmod 1777 "$folder" ;;
        others-group)  # nobody's file in a group nobody is not in
            echo "$old" > "$folder/target"
            chown nobody:daemon "$folder/target"; chmod 664 "$folder/target"
            chmod 1777 "$folder" ;;
        own-file)
            echo "$old" > "$folder/target"
            chown nobody:nogroup "$folder/target"; chmod 604 "$folder/target"
            chmod 1777 "$folder" ;;
        hard-linked)
            echo "$old" > "$folder/target"; ln "$folder/target" "$folder/second" ;;
        full-fs)  # room for neither a second copy nor the new length in place
            echo "$old" > "$folder/target"; leave_free $((16 * 4096)) ;;
        full-fs-linked)
            echo "$old" > "$folder/target"; ln "$folder/target" "$folder/second"
            leave_free $((16 * 4096)) ;;
        room-in-place)  # no room for a second copy, enough for the old blocks
            head -c 120054 /dev/urandom > "$folder/target"; leave_free $((16 * 4096)) ;;
        fifo) mkfifo "$folder/target" ;;
        link)
            echo "$old" > "$folder/real"; ln -s real "$folder/target" ;;
        *) echo "unknown setup $kind" >&2; exit 1 ;;
    esac
}

# State of a path: type, inode, owner, mode and, for a file, its bytes' sum.
state() {
    stat -c '%F %i %U:%G %a' "$1"
}

# via: probe or cli. user: who saves. limit: ulimit -f in KiB, or -.
# outcome: saved, create or write (the command line says 2 for both), with
# the errno's name for the probe. After the save: the target's type, whether
# its inode is the old one, owner, mode (same = as before) and bytes (new,
# old exactly, or - for a device).
table=(
# via   setup            user   limit outcome      type                     inode owner         mode bytes
"probe  null-copy        root   -     saved        character-special-file   same  same          same -"
"cli    null-copy        root   -     saved        character-special-file   same  same          same -"
"probe  full-copy        root   -     write:ENOSPC character-special-file   same  same          same -"
"cli    full-copy        root   -     write        character-special-file   same  same          same -"
"probe  others-file      root   -     saved        regular-file             new   daemon:daemon 640  new"
"cli    others-file      root   -     saved        regular-file             new   daemon:daemon 640  new"
"cli    readonly-folder  nobody -     saved        regular-file             same  same          same new"
"cli    sticky-folder    nobody -     saved        regular-file             same  daemon:daemon 666  new"
"probe  others-group     nobody -     saved        regular-file             same  nobody:daemon 664  new"
"probe  own-file         nobody -     saved        regular-file             new   nobody:nogroup 604 new"
"probe  hard-linked      root   50    write:EFBIG  regular-file             same  same          same old"
"cli    hard-linked      root   50    write        regular-file             same  same          same old"
"probe  full-fs          root   -     write:ENOSPC regular-file             same  same          same old"
"probe  full-fs-linked   root   -     write:ENOSPC regular-file             same  same          same old"
"cli    full-fs-linked   root   -     write        regular-file             same  same          same old"
"probe  room-in-place    root   -     saved        regular-file             same  same          same new"
"cli    fifo             root   -     saved        fifo                     same  same          same -"
"cli    link             root   -     saved        symbolic-link            same  same          same new"
)

n=0
for line in "${table[@]}"; do
    read -r via kind user limit outcome type inode owner mode bytes <<<"$line"
    n=$((n + 1))
    row="$n $via $kind"
    if [[ $kind == full-fs* || $kind == room-in-place ]]; then
        folder=$dir/small/case$n
    else
        folder=$dir/case$n
    fi
    mkdir "$folder"
    setup "$folder" "$kind"
    target=$folder/target
    [[ $type == symbolic-link ]] && file=$folder/real || file=$target
    read -r type_was inode_was owner_was mode_was <<<"$(state "$target" | sed 's/ file/-file/; s/character special/character-special/; s/regular empty/regular/; s/symbolic link/symbolic-link/')"
    [[ -f $file ]] && cp "$file" "$dir/before"
    listing=$(ls -A "$folder")

    command=("$dir/save_probe" "$target")
    [[ $via == cli ]] && command=("$dir/dedarezava" --render "$target")
    ulimit_part=""
    [[ $limit != - ]] && ulimit_part="ulimit -f $limit;"
    reader=""
    if [[ $kind == fifo ]]; then
        # Read and write end, so the reader is there before the save opens
        # it; head stops after the picture's length.
        exec {fifo_fd}<>"$target"
        # A save that never writes to the FIFO must not hang the test.
        timeout 20 head -c "$(stat -c %s "$dir/new-cli")" <&$fifo_fd > "$dir/received" &
        reader=$!
    fi
    status=0
    # No trap on SIGXFSZ: the program must not die of it by itself.
    if [[ $user == root ]]; then
        bash -c "$ulimit_part exec \"\$@\"" bash "${command[@]}" >"$dir/out" 2>"$dir/err" || status=$?
    else
        setpriv --reuid="$user" --regid="$(id -g "$user")" --clear-groups \
            bash -c "$ulimit_part exec \"\$@\"" bash "${command[@]}" >"$dir/out" 2>"$dir/err" \
            || status=$?
    fi
    if [[ -n $reader ]]; then
        wait "$reader" || true
        exec {fifo_fd}<&-
    fi

    if [[ $via == probe ]]; then
        case $status in
            0) got=saved ;;
            1) [[ $(head -1 "$dir/out") == 'ｽﾄﾘｰﾑへの書き込みｴﾗｰ' ]] && got=write || got=create
               got=$got:$(cat "$dir/err") ;;
            *) got="status $status" ;;
        esac
    else
        case $status in
            0) got=saved ;;
            2) [[ $outcome == saved ]] && got=error || got=$outcome ;;
            *) got="status $status" ;;
        esac
    fi
    [[ $got == "$outcome" ]] || fail "outcome $got, expected $outcome ($(cat "$dir/out" "$dir/err" | tr '\n' ' '))"

    read -r type_now inode_now owner_now mode_now <<<"$(state "$target" | sed 's/ file/-file/; s/character special/character-special/; s/regular empty/regular/; s/symbolic link/symbolic-link/')"
    [[ $type_now == "$type" && $type_was == "$type" ]] || fail "type $type_was, then $type_now, expected $type"
    if [[ $type == symbolic-link ]]; then
        [[ $(readlink "$target") == real ]] || fail "link now leads to $(readlink "$target")"
    fi
    [[ $inode == same ]] && { [[ $inode_now == "$inode_was" ]] || fail "inode changed"; }
    [[ $inode == new ]] && { [[ $inode_now != "$inode_was" ]] || fail "inode kept"; }
    [[ $owner == same ]] && owner=$owner_was
    [[ $owner_now == "$owner" ]] || fail "owner $owner_now, expected $owner"
    [[ $mode == same ]] && mode=$mode_was
    [[ $mode_now == "$mode" ]] || fail "mode $mode_now, expected $mode"
    case $bytes in
        new) cmp -s "$file" "$dir/new-$via" || fail "the new picture was not written" ;;
        old) cmp -s "$file" "$dir/before" || fail "the old bytes changed" ;;
    esac
    [[ $kind == fifo ]] && { cmp -s "$dir/received" "$dir/new-cli" || fail "reader got other bytes"; }
    [[ $kind == *linked ]] && { [[ $(stat -c %i "$folder/second") == "$inode_now" ]] || fail "second name is another file now"; }
    [[ $(ls -A "$folder") == "$listing" ]] || fail "folder holds: $(ls -A "$folder" | tr '\n' ' ')"
    rm -rf "$folder" "$dir/small/filler"
done

[[ $failures -eq 0 ]] || { echo "$failures failures" >&2; exit 1; }
echo "saving onto existing targets: all $n rows passed"
