#!/usr/bin/env bash
# Saving onto what is already there, through the save code (save_probe) and
# through the command line (dedarezava --render): devices, another user's
# file, folders that refuse a temporary file, a full file system, a nearly
# full FUSE mount that cannot reserve space (bindfs over a small tmpfs), a
# file size limit, ACLs and extended attributes, and an append-only folder
# (on a loop-mounted ext4). Each row says the outcome and what the target
# is afterwards: type, inode, owner, mode, bytes, and its ACL and extended
# attributes (getfacl, getfattr), which must never change.
# usage: savepicture_targets.sh SAVE_PROBE DEDAREZAVA
# Exits with 77 (skipped) without root: it needs mknod, mount and setpriv.
# Rows on FUSE or ext4 are skipped, with a message, where bindfs or a loop
# device is missing.
set -euo pipefail
probe=$1
program=$2

if [[ $(id -u) -ne 0 ]] || ! command -v setpriv >/dev/null \
    || ! id nobody >/dev/null 2>&1 || ! id daemon >/dev/null 2>&1; then
    echo "SKIP: needs root, setpriv and the users nobody and daemon (mknod, mount -t tmpfs)"
    exit 77
fi

umask 022
dir=$(mktemp -d)
cleanup() {
    chattr -R -a "$dir/ext4" 2>/dev/null || true
    for mounted in fuse small ext4; do
        mountpoint -q "$dir/$mounted" 2>/dev/null && umount "$dir/$mounted"
    done
    rm -rf "$dir"
}
trap cleanup EXIT
chmod 755 "$dir"
mkdir "$dir/small"
if ! mount -t tmpfs -o size=512k,mode=755 tmpfs "$dir/small"; then
    echo "SKIP: cannot mount a tmpfs here"
    exit 77
fi
# bindfs passes the small tmpfs through FUSE, which can neither reserve
# space (fallocate) nor make anonymous files (O_TMPFILE).
mkdir "$dir/fuse" "$dir/ext4"
have_fuse=no
if command -v bindfs >/dev/null && bindfs "$dir/small" "$dir/fuse" 2>/dev/null; then
    have_fuse=yes
fi
# ext4 keeps ACLs, user.* and security.* attributes and chattr's flags.
have_ext4=no
if command -v mkfs.ext4 >/dev/null && command -v setfacl >/dev/null \
    && command -v setfattr >/dev/null && command -v chattr >/dev/null; then
    truncate -s 16M "$dir/ext4.img"
    mkfs.ext4 -q -F "$dir/ext4.img"
    mount -o loop "$dir/ext4.img" "$dir/ext4" 2>/dev/null && have_ext4=yes
    chmod 755 "$dir/ext4"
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
        no-room-for-copy)  # no room for a second copy, enough for the old blocks
            head -c 120054 /dev/urandom > "$folder/target"; leave_free $((16 * 4096)) ;;
        linked-room)  # room for the whole picture beside the old file
            echo "$old" > "$folder/target"; ln "$folder/target" "$folder/second"
            leave_free $((40 * 4096)) ;;
        user-xattr)
            echo "$old" > "$folder/target"; setfattr -n user.comment -v kept "$folder/target" ;;
        acl-named-user)  # nobody may write, the group may not
            echo "$old" > "$folder/target"; chmod 600 "$folder/target"
            setfacl -m u:nobody:rw "$folder/target" ;;
        acl-group-mask)  # 0644 + a named user: the mask shows as the group's w
            echo "$old" > "$folder/target"; chmod 644 "$folder/target"
            setfacl -m u:daemon:rw "$folder/target" ;;
        default-acl-folder)  # the file came before the folder's default ACL
            echo "$old" > "$folder/target"; setfacl -d -m u:nobody:rwx "$folder" ;;
        security-xattr)  # set by root; nobody may not set security.*
            echo "$old" > "$folder/target"; chown nobody:nogroup "$folder/target"
            setfattr -n security.dedarezava -v kept "$folder/target"; chmod 1777 "$folder" ;;
        append-only)
            echo "$old" > "$folder/target"; chattr +a "$folder" ;;
        append-only-new) chattr +a "$folder" ;;
        fifo) mkfifo "$folder/target" ;;
        link)
            echo "$old" > "$folder/real"; ln -s real "$folder/target" ;;
        *) echo "unknown setup $kind" >&2; exit 1 ;;
    esac
}

# State of a path: type, inode, owner and mode; none where there is nothing.
state() {
    if [[ -e $1 || -L $1 ]]; then
        stat -c '%F %i %U:%G %a' "$1" | sed 's/ file/-file/; s/character special/character-special/; s/regular empty/regular/; s/symbolic link/symbolic-link/'
    else
        echo none none none none
    fi
}

# A regular file's ACL and extended attributes, as getfacl and getfattr
# show them.
attributes() {
    [[ -f $1 ]] || return 0
    getfacl -cp "$1" 2>/dev/null || true
    getfattr -d -m - -e hex --absolute-names "$1" 2>/dev/null | grep -v '^#' || true
}

# via: probe, named (the probe without O_TMPFILE) or cli. where: the
# folder's file system: disk (the test's own), small (a 512 KiB tmpfs),
# fuse (bindfs over it) or ext4. user: who saves. limit: ulimit -f in KiB,
# or -. outcome: saved, create or write (the command line says 2 for both),
# with the errno's name for the probe. After the save: the target's type,
# whether its inode is the old one (- where there was none), owner, mode
# (same = as before) and bytes (new, old exactly, or - for a device).
table=(
# via   where setup              user   limit outcome      type                     inode owner          mode bytes
"probe  disk  null-copy          root   -     saved        character-special-file   same  same           same -"
"cli    disk  null-copy          root   -     saved        character-special-file   same  same           same -"
"probe  disk  full-copy          root   -     write:ENOSPC character-special-file   same  same           same -"
"cli    disk  full-copy          root   -     write        character-special-file   same  same           same -"
"probe  disk  others-file        root   -     saved        regular-file             new   daemon:daemon  640  new"
"cli    disk  others-file        root   -     saved        regular-file             new   daemon:daemon  640  new"
"cli    disk  readonly-folder    nobody -     saved        regular-file             same  same           same new"
# Another user's file in a shared sticky folder may have been planted: not
# written into, and this user may not replace it.
"cli    disk  sticky-folder      nobody -     create       regular-file             same  daemon:daemon  666  old"
"probe  disk  others-group       nobody -     saved        regular-file             same  nobody:daemon  664  new"
"probe  disk  own-file           nobody -     saved        regular-file             new   nobody:nogroup 604  new"
"probe  disk  hard-linked        root   50    write:EFBIG  regular-file             same  same           same old"
"cli    disk  hard-linked        root   50    write        regular-file             same  same           same old"
"probe  small full-fs            root   -     write:ENOSPC regular-file             same  same           same old"
"probe  small full-fs-linked     root   -     write:ENOSPC regular-file             same  same           same old"
"cli    small full-fs-linked     root   -     write        regular-file             same  same           same old"
# A temporary file that ran out of room is never followed by a write in
# place: the room for the new picture has been shown to be missing.
"probe  small no-room-for-copy   root   -     write:ENOSPC regular-file             same  same           same old"
# FUSE cannot reserve: the free space must show room for the whole picture
# (120054 bytes, 30 pages) before the old file is touched; 16 pages do not.
"probe  fuse  full-fs            root   -     write:ENOSPC regular-file             same  same           same old"
"cli    fuse  full-fs            root   -     write        regular-file             same  same           same old"
"probe  fuse  full-fs-linked     root   -     write:ENOSPC regular-file             same  same           same old"
"probe  fuse  no-room-for-copy   root   -     write:ENOSPC regular-file             same  same           same old"
"probe  fuse  linked-room        root   -     saved        regular-file             same  same           same new"
# Replaced with the old file's ACL and attributes, and nothing from the
# folder's default ACL; where an attribute cannot be set (security.* as a
# user), written in place.
"probe  ext4  user-xattr         root   -     saved        regular-file             new   same           same new"
"cli    ext4  acl-named-user     root   -     saved        regular-file             new   same           same new"
"probe  ext4  acl-group-mask     root   -     saved        regular-file             new   same           664  new"
"probe  ext4  default-acl-folder root   -     saved        regular-file             new   same           same new"
"probe  ext4  security-xattr     nobody -     saved        regular-file             same  same           same new"
# An append-only folder keeps every name made in it: written in place, and
# a new file appears whole under its own name, with no hidden file beside.
"probe  ext4  append-only        root   -     saved        regular-file             same  same           same new"
"cli    ext4  append-only        root   -     saved        regular-file             same  same           same new"
"named  ext4  append-only        root   -     saved        regular-file             same  same           same new"
"probe  ext4  append-only-new    root   -     saved        regular-file             -     root:root      644  new"
"named  ext4  append-only-new    root   -     saved        regular-file             -     root:root      644  new"
"probe  disk  fifo               root   -     saved        fifo                     same  same           same -"
"cli    disk  fifo               root   -     saved        fifo                     same  same           same -"
"cli    disk  link               root   -     saved        symbolic-link            same  same           same new"
)

n=0
skipped=0
for line in "${table[@]}"; do
    read -r via where kind user limit outcome type inode owner mode bytes <<<"$line"
    n=$((n + 1))
    row="$n $via $where $kind"
    case $where in
        disk) folder=$dir/case$n ;;
        small) folder=$dir/small/case$n ;;
        fuse) folder=$dir/fuse/case$n ;;
        ext4) folder=$dir/ext4/case$n ;;
    esac
    if [[ $where == fuse && $have_fuse == no ]] || [[ $where == ext4 && $have_ext4 == no ]]; then
        echo "SKIP: $row: needs $([[ $where == fuse ]] && echo "bindfs and /dev/fuse" || echo "a loop device, e2fsprogs, acl and attr")"
        skipped=$((skipped + 1))
        continue
    fi
    mkdir "$folder"
    setup "$folder" "$kind"
    target=$folder/target
    [[ $type == symbolic-link ]] && file=$folder/real || file=$target
    read -r type_was inode_was owner_was mode_was <<<"$(state "$target")"
    [[ -f $file ]] && cp "$file" "$dir/before"
    attributes_were=$(attributes "$file")
    listing=$(ls -A "$folder")
    [[ $type_was != none ]] || listing=$(printf '%s\ntarget' "$listing")
    listing=$(sort <<<"$listing" | sed '/^$/d')

    case $via in
        probe) command=("$dir/save_probe" "$target") ;;
        named) command=("$dir/save_probe" --named-temp "$target") ;;
        cli) command=("$dir/dedarezava" --render "$target") ;;
    esac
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

    if [[ $via != cli ]]; then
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
    # A file its folder will not let be replaced whole is written in place,
    # and the command line says so; any other save says nothing.
    if [[ $via == cli && $got == saved ]]; then
        said=$(cat "$dir/err")
        case $kind in
            readonly-folder|append-only)
                [[ $said == *"in place, not whole: its folder takes no new file."* ]] \
                    || fail "no word of the write in place: '$said'" ;;
            *) [[ -z $said ]] || fail "said: $said" ;;
        esac
    fi

    read -r type_now inode_now owner_now mode_now <<<"$(state "$target")"
    [[ $type_now == "$type" && ($type_was == "$type" || $type_was == none) ]] \
        || fail "type $type_was, then $type_now, expected $type"
    if [[ $type == symbolic-link ]]; then
        [[ $(readlink "$target") == real ]] || fail "link now leads to $(readlink "$target")"
    fi
    [[ $inode == same ]] && { [[ $inode_now == "$inode_was" ]] || fail "inode changed"; }
    [[ $inode == new ]] && { [[ $inode_now != "$inode_was" ]] || fail "inode kept"; }
    [[ $owner == same ]] && owner=$owner_was
    [[ $owner_now == "$owner" ]] || fail "owner $owner_now, expected $owner"
    [[ $mode == same ]] && mode=$mode_was
    [[ $mode_now == "$mode" ]] || fail "mode $mode_now, expected $mode"
    # Who may read and write it, and what is noted on it, stay as they were.
    if [[ $type_was != none && $(attributes "$file") != "$attributes_were" ]]; then
        fail "ACL or attributes changed: $(attributes "$file" | tr '\n' ' '), were $(tr '\n' ' ' <<<"$attributes_were")"
    fi
    case $bytes in
        new) cmp -s "$file" "$dir/new-${via/named/probe}" || fail "the new picture was not written" ;;
        old) cmp -s "$file" "$dir/before" || fail "the old bytes changed" ;;
    esac
    [[ $kind == fifo ]] && { cmp -s "$dir/received" "$dir/new-$via" || fail "reader got other bytes"; }
    [[ $kind == *linked* ]] && { [[ $(stat -c %i "$folder/second") == "$inode_now" ]] || fail "second name is another file now"; }
    [[ $(ls -A "$folder" | sort) == "$listing" ]] || fail "folder holds: $(ls -A "$folder" | tr '\n' ' ')"
    [[ $where != ext4 ]] || chattr -a "$folder"
    rm -rf "$folder" "$dir/small/filler"
done

[[ $failures -eq 0 ]] || { echo "$failures failures" >&2; exit 1; }
echo "saving onto existing targets: $((n - skipped)) of $n rows passed, $skipped skipped"
