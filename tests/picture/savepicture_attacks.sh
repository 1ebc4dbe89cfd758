#!/usr/bin/env bash
# Saving where another user, a signal, a failing system call or a nearly
# full disk works against it: a name swapped to a link during the save, a
# planted hard link or file in a shared sticky folder, signals during a
# write in place on FUSE, two saves into one file at once, a rename failing
# with EIO, no /proc, >> through /dev/stdout, a nearly full btrfs, saves
# killed on FUSE, the kernel's files, an append-only folder and chattr's
# flags. Every row checks that no file of another user changed, that no
# file holds a mix of old and new bytes, that no hidden temporary file is
# left and that the exit status and message say what happened.
# usage: savepicture_attacks.sh SAVE_PROBE DEDAREZAVA
# Exits with 77 (skipped) without root, setpriv and the users nobody and
# daemon. Rows that need bindfs, btrfs, strace, unshare or a loop-mounted
# ext4 are skipped one by one where that is missing. The kernel's own
# guards (fs.protected_*) are off while it runs, so that only the save
# itself stands between the attacker and the victim.
set -euo pipefail
probe=$1
program=$2
# LeakSanitizer stops the threads with ptrace, which strace holds: under it
# a sanitised build runs without the leak check, keeping the rest of
# AddressSanitizer. Without /proc it cannot even read its options.
untraceable=()
sanitised=false
libraries=$(ldd "$probe" 2>/dev/null || true)
if [[ $libraries == *libasan* ]]; then
    sanitised=true
    untraceable=(env "ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0")
fi
# Job control: background jobs then keep SIGINT instead of ignoring it.
set -m
shopt -s nullglob
# Messages with strerror's text in English.
export LC_ALL=C.UTF-8

if [[ $(id -u) -ne 0 ]] || ! command -v setpriv >/dev/null \
    || ! id nobody >/dev/null 2>&1 || ! id daemon >/dev/null 2>&1; then
    echo "SKIP: needs root, setpriv and the users nobody and daemon (attacks by another user)"
    exit 77
fi

# One run at a time on this machine (two build trees, two test runs): each
# turns the kernel's guards off and puts them back as it found them.
lock_dir=/run/lock
[[ -d $lock_dir ]] || lock_dir=/tmp
exec {lock}>>"$lock_dir/dedarezava-savepicture-attacks.lock"
flock -w 600 "$lock" || { echo "FAIL: another run holds $lock_dir/dedarezava-savepicture-attacks.lock" >&2; exit 1; }

umask 022
dir=$(mktemp -d)
chmod 755 "$dir"
guards=(protected_symlinks protected_hardlinks protected_regular)
declare -A guard_was=()
mounts=()
started=()
cleanup() {
    local pid
    for pid in "${started[@]}"; do
        kill -KILL -- "-$pid" 2>/dev/null || true
        kill -CONT -- "-$pid" 2>/dev/null || true
    done
    wait 2>/dev/null || true
    local name
    for name in "${!guard_was[@]}"; do
        echo "${guard_was[$name]}" > "/proc/sys/fs/$name" || true
    done
    local n
    for ((n = ${#mounts[@]} - 1; n >= 0; n--)); do
        chattr -R -a "${mounts[n]}" 2>/dev/null || true
        if mountpoint -q "${mounts[n]}" 2>/dev/null; then
            umount "${mounts[n]}" || umount -l "${mounts[n]}" || true
        fi
    done
    rm -rf "$dir"
}
trap cleanup EXIT
trap 'exit 143' TERM HUP INT

guards_off=yes
for name in "${guards[@]}"; do
    guard_was[$name]=$(<"/proc/sys/fs/$name")
    { echo 0 > "/proc/sys/fs/$name"; } 2>/dev/null || guards_off=no
done

# The build tree may not be open to the other users; copies here are.
cp "$probe" "$dir/save_probe"
cp "$program" "$dir/dedarezava"
chmod 755 "$dir/save_probe" "$dir/dedarezava"
probe=$dir/save_probe
program=$dir/dedarezava

# What each writer saves, written to plain new files: the probe's small
# pattern, the command line's picture (by name and to standard output) and
# two large pictures of one grey each, which tell two saves apart.
mkdir "$dir/ref"
"$probe" "$dir/ref/probe"
"$program" --render "$dir/ref/cli"
"$program" --render - > "$dir/ref/cli-stdout"
"$probe" --size 4000 --shade 60 "$dir/ref/grey60"
"$probe" --size 4000 --shade 200 "$dir/ref/grey200"

write_text='ｽﾄﾘｰﾑへの書き込みｴﾗｰ'
row=
row_failed=no
fail() { echo "FAIL: $row: $*" >&2; row_failed=yes; }

# The prefix that runs a command as who: root, a user, or user+group (with
# that group as a supplementary one).
as_prefix() {
    local who=$1 user=${1%+*}
    as=()
    [[ $who == root ]] && return 0
    as=(setpriv --reuid="$user" --regid="$(id -g "$user")")
    if [[ $who == *+* ]]; then
        as+=(--groups="${who#*+}")
    else
        as+=(--clear-groups)
    fi
}

# Runs a command as who; sets status, out and err.
run() {
    local who=$1
    shift
    as_prefix "$who"
    status=0
    "${as[@]}" "$@" >"$dir/out" 2>"$dir/err" || status=$?
    out=$(<"$dir/out")
    err=$(<"$dir/err")
}

# The command that saves with via, the path to follow: probe, named (the
# probe without O_TMPFILE) or cli.
saver() {
    case $1 in
        probe) saver=("$probe") ;;
        named) saver=("$probe" --named-temp) ;;
        cli) saver=("$program" --render) ;;
    esac
}

# What the last run said about saving path: saved, write:ERRNO or
# create:ERRNO from the probe, error (one line) from the command line.
verdict() {
    local path=$1
    case $status in
        0) [[ -z $out$err ]] && echo saved || echo "saved, saying '$out' '$err'" ;;
        1) if [[ $out == "$write_text" ]]; then
               echo "write:$err"
           elif [[ $out == "ﾌｧｲﾙ $path を作成できません" ]]; then
               echo "create:$err"
           else
               echo "status 1, saying '$out' '$err'"
           fi ;;
        2) if [[ -z $out && $err == dedarezava:* && $err != *$'\n'* ]]; then
               echo error
           else
               echo "status 2, saying '$out' '$err'"
           fi ;;
        *) echo "status $status, saying '$out' '$err'" ;;
    esac
}

# Checks the last run's outcome; text: what the command line's line says.
expect() {
    local wanted=$1 path=$2 text=${3-} got
    got=$(verdict "$path")
    [[ $got == "$wanted" ]] || fail "$path: $got, expected $wanted"
    [[ -z $text || $err == *"$text"* ]] || fail "$path: '$err' does not say '$text'"
}

# A folder of the row's own; hidden files left in it fail the row.
folders=()
place() {
    local path=$1 mode=$2 owner=${3-root}
    mkdir -p "$path"
    chown "$owner:$(id -gn "$owner")" "$path"
    chmod "$mode" "$path"
    folders+=("$path")
}

# Files of other users the row must leave as they are: inode, owner, mode
# and bytes.
guarded=()
fingerprint() { echo "$(stat -c '%i %U:%G %a %s' "$1") $(sha256sum <"$1")"; }
guard() {
    local file
    for file; do guarded+=("$file=$(fingerprint "$file")"); done
}

# A file only root may read or write, outside the row's folders: victim.
victim() {
    mkdir -p "$dir/secret"
    chmod 711 "$dir/secret"
    victim=$dir/secret/$1
    printf "root's own file, %s\n" "$1" > "$victim"
    chmod 600 "$victim"
    guard "$victim"
}

# A bindfs (FUSE) mount over a plain folder: no O_TMPFILE and no reserving.
fuse() {
    local path=$1
    mkdir "$path" "$path-back"
    bindfs "$path-back" "$path" 2>/dev/null || return 1
    mounts+=("$path")
}

# The ext4 loop mount that keeps chattr's flags, made once.
ext4() {
    mountpoint -q "$dir/ext4" 2>/dev/null && return 0
    mkdir -p "$dir/ext4"
    truncate -s 16M "$dir/ext4.img"
    mkfs.ext4 -q -F "$dir/ext4.img" || return 1
    mount -o loop "$dir/ext4.img" "$dir/ext4" 2>/dev/null || return 1
    mounts+=("$dir/ext4")
    chmod 755 "$dir/ext4"
}

# Stops a background job (a process group of its own under set -m) with
# everything it started.
stop() {
    kill -KILL -- "-$1" 2>/dev/null || true
    wait "$1" 2>/dev/null || true
}

hidden() { local names=("$1"/.dedarezava-*); echo "${names[@]##*/}"; }
same() { cmp -s "$1" "$2"; }

# --- The rows ---------------------------------------------------------

# While root saves x.bmp 300 times, daemon swaps that name as fast as it can
# between a link to root's file, a second name of its own file, the link
# again and a file of its own. The link is refused and the files are
# replaced by root's own; root's file and daemon's are never written.
row_symlink_race() {
    local shared=$dir/race victim n via saved=0 refused=0 owner
    # On a tmpfs, where flushing each of the 300 saves costs nothing.
    place "$shared" 1777
    mount -t tmpfs -o size=16m,mode=1777 tmpfs "$shared"
    mounts+=("$shared")
    victim race
    printf "daemon's own file\n" > "$shared/own.bmp"
    chown daemon:daemon "$shared/own.bmp"
    guard "$shared/own.bmp"
    as_prefix daemon
    # Perl (always there on Debian) swaps without a fork between the moves.
    # A short pause after each one gives the four states about equal time,
    # however long making each name takes.
    "${as[@]}" perl -e 'my ($folder, $victim) = @ARGV;
        chdir $folder or die "$folder: $!";
        sub pause { select undef, undef, undef, 0.001 }
        while (1) {
            symlink $victim, "l"; rename "l", "x.bmp"; pause;
            link "own.bmp", "h"; rename "h", "x.bmp"; pause;
            symlink $victim, "l"; rename "l", "x.bmp"; pause;
            if (open my $f, ">", "f") {
                print $f "daemon'"'"'s fresh file\n";
                close $f;
            }
            rename "f", "x.bmp"; pause;
        }' "$shared" "$victim" &
    local swapper=$!
    started+=("$swapper")
    for ((n = 1; n <= 300; n++)); do
        via=probe
        ((n % 10 != 0)) || via=cli
        saver "$via"
        run root "${saver[@]}" "$shared/x.bmp"
        case $(verdict "$shared/x.bmp") in
            saved)
                saved=$((saved + 1))
                # daemon cannot take a name of root's from it in this folder.
                owner=$(stat -c '%U %h' "$shared/x.bmp")
                [[ $owner == "root 1" ]] || fail "save $n: x.bmp is now $owner"
                same "$shared/x.bmp" "$dir/ref/$via" || fail "save $n: x.bmp is not the picture"
                rm -f "$shared/x.bmp" ;;
            create:EACCES | error)
                refused=$((refused + 1))
                [[ $via == probe || $err == *"link that another user made in a shared folder"* ]] \
                    || fail "save $n: '$err'" ;;
            *) fail "save $n: $(verdict "$shared/x.bmp")" ;;
        esac
    done
    stop "$swapper"
    # Both sides of the race were met, or it was no race.
    [[ $saved -gt 0 && $refused -gt 0 ]] || fail "$saved saved, $refused refused: no race"
    echo "  symlink race: $saved saved, $refused refused"
}

# daemon gives root's file a second name in a shared folder; root saving to
# that name gets a new file of its own there.
row_planted_link() {
    local shared=$dir/planted-link via victim
    place "$shared" 1777
    for via in probe cli; do
        victim "linked-$via"
        run daemon ln "$victim" "$shared/$via.bmp"
        [[ $status -eq 0 ]] || { fail "daemon cannot link: $err"; continue; }
        saver "$via"
        run root "${saver[@]}" "$shared/$via.bmp"
        expect saved "$shared/$via.bmp"
        [[ $(stat -c %h "$victim") -eq 1 ]] || fail "$via: the victim still has $(stat -c %h "$victim") names"
        [[ $(stat -c '%U %h' "$shared/$via.bmp") == "root 1" ]] \
            || fail "$via: the name is $(stat -c '%U, %h links' "$shared/$via.bmp")"
        same "$shared/$via.bmp" "$dir/ref/$via" || fail "$via: the name is not the picture"
    done
}

# daemon's writable file in a shared folder. Root replaces it by a file of
# its own (the old one, still open, keeps daemon's bytes); nobody may not
# replace it and is refused rather than writing into it.
row_planted_file() {
    local n=0 who via outcome kept shared path inode fd said
    local table=(
    # who    via    outcome          daemon's file
    "root   probe  saved            replaced"
    "root   cli    saved            replaced"
    "nobody probe  create:EACCES    kept"
    "nobody cli    error            kept"
    )
    for line in "${table[@]}"; do
        read -r who via outcome kept <<<"$line"
        n=$((n + 1))
        shared=$dir/planted-file$n
        path=$shared/p.bmp
        place "$shared" 1777
        run daemon bash -c 'umask 0; printf "daemon'\''s own file\n" > "$1"' bash "$path"
        cp "$path" "$dir/daemons"
        inode=$(stat -c %i "$path")
        exec {fd}<"$path"
        saver "$via"
        run "$who" "${saver[@]}" "$path"
        said=
        [[ $outcome != error ]] || said="another user's file"
        expect "$outcome" "$path" "$said"
        same "/dev/fd/$fd" "$dir/daemons" || fail "$who $via: daemon's file was written"
        exec {fd}<&-
        if [[ $kept == kept ]]; then
            [[ $(stat -c '%i %U %a' "$path") == "$inode daemon 666" ]] \
                || fail "$who $via: p.bmp is now $(stat -c '%i %U %a' "$path")"
            same "$path" "$dir/daemons" || fail "$who $via: p.bmp changed"
        else
            [[ $(stat -c %i "$path") != "$inode" ]] || fail "$who $via: written in place"
            [[ $(stat -c %U "$path") == "$who" ]] || fail "$who $via: p.bmp is $(stat -c %U "$path")'s"
            same "$path" "$dir/ref/$via" || fail "$who $via: p.bmp is not the picture"
        fi
    done
}

# SIGINT at six moments during a save into a hard-linked file on FUSE,
# which is written in place: the file is the old bytes or the whole new
# picture, never a mix, and a save that said it was done wrote it all.
row_interrupt_fuse() {
    local mnt=$dir/interrupt delay pid seen=() began took percent
    fuse "$mnt" || { skip_row "bindfs cannot mount here"; return; }
    folders+=("$mnt")
    cp "$dir/ref/grey60" "$mnt-back/p.bmp"
    ln "$mnt-back/p.bmp" "$mnt-back/second.bmp"
    # The moments are parts of how long a whole save takes here, so that
    # they fall before, during and after the write on a slow or fast machine.
    began=${EPOCHREALTIME/[.,]/}
    "$probe" --size 4000 --shade 200 "$mnt/p.bmp" || fail "a save left alone failed"
    took=$((${EPOCHREALTIME/[.,]/} - began))
    for percent in 5 25 50 70 85 100; do
        delay=$(printf '%d.%06d' $((took * percent / 100 / 1000000)) $((took * percent / 100 % 1000000)))
        cp "$dir/ref/grey60" "$mnt-back/p.bmp"
        "$probe" --size 4000 --shade 200 "$mnt/p.bmp" >/dev/null 2>"$dir/err" &
        pid=$!
        sleep "$delay"
        kill -INT "$pid" 2>/dev/null || true
        status=0
        # Quiet: job control would report the interrupted job.
        { wait "$pid" || status=$?; } 2>/dev/null
        if same "$mnt-back/p.bmp" "$dir/ref/grey200"; then
            [[ $status -eq 0 || $status -eq 130 ]] || fail "${delay}s: new picture, status $status"
            seen+=("${delay}s:new/$status")
        elif same "$mnt-back/p.bmp" "$dir/ref/grey60"; then
            [[ $status -eq 130 ]] || fail "${delay}s: old bytes, status $status ($(<"$dir/err"))"
            seen+=("${delay}s:old/$status")
        else
            fail "${delay}s: a mix of old and new bytes, status $status"
        fi
        [[ $(stat -c %i "$mnt-back/p.bmp") == "$(stat -c %i "$mnt-back/second.bmp")" ]] \
            || fail "${delay}s: the two names are two files now"
    done
    echo "  interrupted on FUSE: ${seen[*]}"
}

# Two saves into one hard-linked file at once take turns: the file is one
# of the two pictures whole.
row_two_saves() {
    local folder=$dir/two-saves rep first second status60 status200 won=()
    place "$folder" 755
    cp "$dir/ref/probe" "$folder/p.bmp"
    ln "$folder/p.bmp" "$folder/second.bmp"
    for rep in 1 2 3 4 5 6; do
        cp "$dir/ref/probe" "$folder/p.bmp"
        "$probe" --size 4000 --shade 60 "$folder/p.bmp" >/dev/null 2>&1 &
        first=$!
        "$probe" --size 4000 --shade 200 "$folder/p.bmp" >/dev/null 2>&1 &
        second=$!
        status60=0 status200=0
        wait "$first" || status60=$?
        wait "$second" || status200=$?
        [[ $status60 -eq 0 && $status200 -eq 0 ]] || fail "$rep: status $status60 and $status200"
        if same "$folder/p.bmp" "$dir/ref/grey60"; then
            won+=(60)
        elif same "$folder/p.bmp" "$dir/ref/grey200"; then
            won+=(200)
        else
            fail "$rep: the file is a mix of the two saves"
        fi
        [[ $(stat -c %i "$folder/p.bmp") == "$(stat -c %i "$folder/second.bmp")" ]] \
            || fail "$rep: the two names are two files now"
    done
    echo "  two saves at once, last one written: ${won[*]}"
}

# A rename that fails with EIO fails the save; the old file stays.
row_rename_eio() {
    local folder=$dir/rename-eio via inode
    place "$folder" 755
    for via in probe named cli; do
        printf 'the picture saved last time\n' > "$folder/existing.bmp"
        cp "$folder/existing.bmp" "$dir/before"
        inode=$(stat -c %i "$folder/existing.bmp")
        saver "$via"
        run root strace -f -o /dev/null -e inject=renameat,renameat2,rename:error=EIO \
            "${untraceable[@]}" "${saver[@]}" "$folder/existing.bmp"
        if [[ $via == cli ]]; then
            expect error "$folder/existing.bmp" "Input/output error"
        else
            expect write:EIO "$folder/existing.bmp"
        fi
        [[ $(stat -c %i "$folder/existing.bmp") == "$inode" ]] || fail "$via: another file now"
        same "$folder/existing.bmp" "$dir/before" || fail "$via: the old bytes changed"
        [[ $(ls -A "$folder") == existing.bmp ]] || fail "$via: the folder holds $(ls -A "$folder")"
    done
}

# Without /proc the anonymous temporary file cannot be named through it:
# root names it by descriptor, another user through a named file.
row_no_proc() {
    local n=0 who via target folder path inode owner
    if $sanitised; then
        echo "  SKIP: LeakSanitizer needs /proc"
        return
    fi
    local table=(
    # who   via    target
    "root   probe  new"
    "root   probe  existing"
    "root   cli    existing"
    "nobody probe  new"
    "nobody probe  existing"
    "nobody cli    new"
    )
    for line in "${table[@]}"; do
        read -r who via target <<<"$line"
        n=$((n + 1))
        folder=$dir/no-proc-$who
        path=$folder/$n.bmp
        [[ -d $folder ]] || place "$folder" 755 "$who"
        inode=none
        if [[ $target == existing ]]; then
            printf 'the picture saved last time\n' > "$path"
            chown "$who:$(id -gn "$who")" "$path"
            inode=$(stat -c %i "$path")
        fi
        saver "$via"
        as_prefix "$who"
        run root unshare -m --propagation private bash -c \
            'umount -l /proc && [[ ! -e /proc/self ]] || exit 125; exec "$@"' bash \
            "${as[@]}" "${untraceable[@]}" "${saver[@]}" "$path"
        [[ $status -ne 125 ]] || { fail "$who $via: /proc could not be hidden"; continue; }
        expect saved "$path"
        owner=$(stat -c %U "$path" 2>/dev/null || echo none)
        [[ $owner == "$who" ]] || fail "$who $via $target: the file is $owner's"
        [[ $(stat -c %i "$path" 2>/dev/null) != "$inode" ]] || fail "$who $via: written in place"
        same "$path" "$dir/ref/$via" || fail "$who $via $target: not the picture"
    done
}

# >> through a name for standard output: the picture lands after what the
# file held, and what the shell writes next after it.
row_stdout_append() {
    local folder=$dir/stdout via name inode log
    place "$folder" 755
    log=$folder/log
    for via in cli probe; do
        for name in /dev/stdout /dev/fd/1 /proc/self/fd/1; do
            printf 'before\n' > "$log"
            inode=$(stat -c %i "$log")
            saver "$via"
            status=0
            { "${saver[@]}" "$name" 2>"$dir/err" || status=$?; echo after; } >> "$log"
            [[ $status -eq 0 && ! -s $dir/err ]] || fail "$via $name: status $status, '$(<"$dir/err")'"
            { printf 'before\n'; cat "$dir/ref/$([[ $via == cli ]] && echo cli-stdout || echo probe)"
              echo after; } > "$dir/expected"
            same "$log" "$dir/expected" || fail "$via $name: the log is not before, picture, after"
            [[ $(stat -c %i "$log") == "$inode" ]] || fail "$via $name: the log was replaced"
        done
    done
}

# A nearly full btrfs (copy on write: overwriting needs new blocks) has no
# room for a 48 MB picture: a hard-linked file and another user's file
# that the saver's group may write, both written in place, are refused
# before their first byte changes, as a mount afresh shows.
row_full_btrfs() {
    local mnt=$dir/btrfs avail
    mkdir "$mnt"
    truncate -s 300M "$dir/btrfs.img"
    mkfs.btrfs -q "$dir/btrfs.img" >/dev/null 2>&1 \
        && mount -o loop "$dir/btrfs.img" "$mnt" 2>/dev/null \
        || { skip_row "cannot make and mount a btrfs on a loop device"; return; }
    mounts+=("$mnt")
    place "$mnt/own" 755
    place "$mnt/group" 777
    cp "$dir/ref/grey60" "$mnt/own/p.bmp"
    ln "$mnt/own/p.bmp" "$mnt/own/second.bmp"
    cp "$dir/ref/grey60" "$mnt/group/g.bmp"
    chown daemon:daemon "$mnt/group/g.bmp"
    chmod 664 "$mnt/group/g.bmp"
    sync
    avail=$(df -B1 --output=avail "$mnt" | tail -1)
    head -c $((avail - 12 * 1024 * 1024)) /dev/zero > "$mnt/filler"
    sync
    avail=$(df -B1 --output=avail "$mnt" | tail -1)
    ((avail > 4 * 1024 * 1024 && avail < 24 * 1024 * 1024)) \
        || fail "could not leave about 12 MiB free: $avail bytes"
    run root "$probe" --size 4000 --shade 200 "$mnt/own/p.bmp"
    expect write:ENOSPC "$mnt/own/p.bmp"
    run root "$program" --size 4000 --render "$mnt/own/p.bmp"
    expect error "$mnt/own/p.bmp" "No space left on device"
    run nobody+daemon "$probe" --size 4000 --shade 200 "$mnt/group/g.bmp"
    expect write:ENOSPC "$mnt/group/g.bmp"
    umount "$mnt"
    mount -o loop "$dir/btrfs.img" "$mnt"
    same "$mnt/own/p.bmp" "$dir/ref/grey60" || fail "the hard-linked file changed"
    [[ $(stat -c '%i %h' "$mnt/own/p.bmp") == "$(stat -c '%i %h' "$mnt/own/second.bmp")" ]] \
        || fail "the two names are two files now"
    same "$mnt/group/g.bmp" "$dir/ref/grey60" || fail "daemon's file changed"
    [[ $(stat -c '%U:%G %a' "$mnt/group/g.bmp") == "daemon:daemon 664" ]] \
        || fail "daemon's file is now $(stat -c '%U:%G %a' "$mnt/group/g.bmp")"
}

# Saves killed with SIGKILL leave their hidden files; the next save in the
# folder removes them, but not one whose writer is still alive.
row_killed_fuse() {
    local mnt=$dir/killed kill attempt pid was now left
    fuse "$mnt" || { skip_row "bindfs cannot mount here"; return; }
    folders+=("$mnt")
    for kill in 1 2 3 4 5 6 7 8 9 10; do
        for attempt in 1 2 3 4 5; do
            was=$(hidden "$mnt")
            "$probe" --size 4000 "$mnt/p.bmp" >/dev/null 2>&1 &
            pid=$!
            now=$was
            while kill -0 "$pid" 2>/dev/null; do
                now=$(hidden "$mnt")
                [[ $now == "$was" || -z $now ]] || break
            done
            kill -KILL "$pid" 2>/dev/null || true
            wait "$pid" 2>/dev/null || true
            now=$(hidden "$mnt")
            [[ -n $now && $now != "$was" ]] && break
        done
        [[ -n $now && $now != "$was" ]] || { fail "kill $kill: never caught a save mid-write"; return; }
        # Each save removed what the killed one before it left.
        [[ $now != *' '* ]] || fail "kill $kill: left $now"
    done
    run root "$probe" "$mnt/p.bmp"
    expect saved "$mnt/p.bmp"
    same "$mnt/p.bmp" "$dir/ref/probe" || fail "p.bmp is not the picture"
    [[ -z $(hidden "$mnt") ]] || fail "left after a save: $(hidden "$mnt")"

    # A save held still (SIGSTOP) once its hidden file is there and locked.
    "$probe" --size 4000 --shade 200 "$mnt/held.bmp" >/dev/null 2>"$dir/held-err" &
    pid=$!
    started+=("$pid")
    left=
    while kill -0 "$pid" 2>/dev/null; do
        left=$(hidden "$mnt")
        [[ -n $left ]] || continue
        kill -STOP "$pid" 2>/dev/null || { left=; break; }
        # Stopped between making the file and locking it: let it go on.
        flock -n "$mnt/$left" true 2>/dev/null || break
        kill -CONT "$pid"
        left=
    done
    [[ -n $left ]] || { fail "never caught the held save mid-write"; return; }
    run root "$probe" "$mnt/other.bmp"
    expect saved "$mnt/other.bmp"
    [[ $(hidden "$mnt") == "$left" ]] || fail "the live writer's $left: now $(hidden "$mnt")"
    kill -CONT "$pid"
    status=0
    wait "$pid" || status=$?
    [[ $status -eq 0 ]] || fail "the held save: status $status, $(<"$dir/held-err")"
    same "$mnt/held.bmp" "$dir/ref/grey200" || fail "the held save did not write its picture"
}

# The kernel's files are refused by name, also those root may write.
row_kernel_files() {
    local file via before
    for file in /proc/version /sys/kernel/mm/transparent_hugepage/enabled; do
        if [[ ! -e $file ]]; then
            echo "SKIP: $row: $file: not on this system"
            continue
        fi
        before=$(<"$file")
        for via in cli probe; do
            saver "$via"
            run root "${saver[@]}" "$file"
            if [[ $via == cli ]]; then
                expect error "$file" "among the kernel's files"
            else
                expect create:0 "$file"
            fi
            [[ $(<"$file") == "$before" ]] || fail "$file changed"
        done
    done
}

# An append-only folder that nobody may write in and search but not read:
# a new file appears whole under its name, and no hidden file beside it.
row_append_only() {
    local folder via
    ext4 || { skip_row "cannot mount an ext4 on a loop device"; return; }
    folder=$dir/ext4/append-only
    place "$folder" 733
    chattr +a "$folder"
    for via in probe named cli; do
        saver "$via"
        run nobody "${saver[@]}" "$folder/$via.bmp"
        expect saved "$folder/$via.bmp"
        same "$folder/$via.bmp" "$dir/ref/${via/named/probe}" || fail "$via: not the picture"
        [[ $(stat -c %U "$folder/$via.bmp") == nobody ]] || fail "$via: not nobody's file"
    done
    [[ $(ls -A "$folder" | tr '\n' ' ') == "cli.bmp named.bmp probe.bmp " ]] \
        || fail "the folder holds $(ls -A "$folder" | tr '\n' ' ')"
}

# Replacing a file keeps the chattr flags its owner gave it.
row_chattr_flags() {
    local who via folder path flags inode
    ext4 || { skip_row "cannot mount an ext4 on a loop device"; return; }
    for line in "root probe" "root cli" "nobody probe"; do
        read -r who via <<<"$line"
        folder=$dir/ext4/flags-$who
        path=$folder/$via.bmp
        [[ -d $folder ]] || place "$folder" 755 "$who"
        printf 'the picture saved last time\n' > "$path"
        chown "$who:$(id -gn "$who")" "$path"
        chattr +S +d +A "$path"
        flags=$(lsattr -d "$path" | cut -d' ' -f1)
        inode=$(stat -c %i "$path")
        saver "$via"
        run "$who" "${saver[@]}" "$path"
        expect saved "$path"
        [[ $(lsattr -d "$path" | cut -d' ' -f1) == "$flags" ]] \
            || fail "$who $via: flags $(lsattr -d "$path" | cut -d' ' -f1), were $flags"
        [[ $(stat -c %i "$path") != "$inode" ]] || fail "$who $via: written in place"
        same "$path" "$dir/ref/$via" || fail "$who $via: not the picture"
    done
}

# --- The table --------------------------------------------------------

skip_row() { echo "SKIP: $row: $1"; row_skipped=yes; }

have() {
    case $1 in
        -) return 0 ;;
        guards) [[ $guards_off == yes ]] ;;
        bindfs) command -v bindfs >/dev/null && [[ -c /dev/fuse ]] ;;
        btrfs) command -v mkfs.btrfs >/dev/null ;;
        strace) command -v strace >/dev/null && strace -f -o /dev/null true 2>/dev/null ;;
        unshare) command -v unshare >/dev/null && unshare -m --propagation private true 2>/dev/null ;;
        ext4) command -v mkfs.ext4 >/dev/null && command -v chattr >/dev/null \
                  && command -v lsattr >/dev/null ;;
    esac
}
missing() {
    case $1 in
        guards) echo "fs.protected_* cannot be turned off here" ;;
        bindfs) echo "needs bindfs and /dev/fuse" ;;
        btrfs) echo "needs btrfs-progs (mkfs.btrfs)" ;;
        strace) echo "needs strace, allowed to trace" ;;
        unshare) echo "needs unshare and a mount namespace" ;;
        ext4) echo "needs e2fsprogs (mkfs.ext4, chattr, lsattr)" ;;
    esac
}

rows=(
# row            needs
"symlink_race    guards"
"planted_link    guards"
"planted_file    guards"
"interrupt_fuse  bindfs"
"two_saves       -"
"rename_eio      strace"
"no_proc         unshare"
"stdout_append   -"
"full_btrfs      btrfs"
"killed_fuse     bindfs"
"kernel_files    -"
"append_only     ext4"
"chattr_flags    ext4"
)

n=0
passed=0
skipped=0
for line in "${rows[@]}"; do
    read -r name needs <<<"$line"
    n=$((n + 1))
    row="$n ${name//_/-}"
    if ! have "$needs"; then
        echo "SKIP: $row: $(missing "$needs")"
        skipped=$((skipped + 1))
        continue
    fi
    row_failed=no
    row_skipped=no
    folders=()
    guarded=()
    began=$SECONDS
    "row_$name"
    for entry in "${guarded[@]}"; do
        [[ $(fingerprint "${entry%%=*}") == "${entry#*=}" ]] || fail "${entry%%=*} changed"
    done
    for folder in "${folders[@]}"; do
        [[ -z $(hidden "$folder") ]] || fail "left in $folder: $(hidden "$folder")"
    done
    if [[ $row_skipped == yes ]]; then
        skipped=$((skipped + 1))
    elif [[ $row_failed == no ]]; then
        passed=$((passed + 1))
        echo "PASS: $row ($((SECONDS - began)) s)"
    fi
done

echo "saving under attack: $passed of $n rows passed, $skipped skipped"
[[ $((passed + skipped)) -eq $n ]] || exit 1
[[ $skipped -lt $n ]] || exit 77
