#!/usr/bin/env bash
# A signal in the middle of a save with a named temporary file (as on a file
# system without O_TMPFILE): every signal whose default action ends the
# process, from the terminal's keys (INT, QUIT), from kill and nohup (TERM,
# HUP, USR1, USR2), from timers and resource limits (ALRM, VTALRM, PROF,
# XCPU), a real-time signal and a fault sent from outside (SEGV). The
# process ends as killed by that signal, the temporary file is gone and the
# old file is as it was.
# Then the same for the command line's render, which writes its file as it
# renders: stopped mid-render, it leaves the old file and nothing else,
# also where the file is written in place through a scratch file.
# usage: savepicture_interrupt.sh SAVE_PROBE DEDAREZAVA
set -euo pipefail
probe=$1
program=$2
# Job control: background jobs then keep SIGINT instead of ignoring it.
set -m
shopt -s dotglob nullglob
# SIGQUIT, SIGXCPU and SIGSEGV would leave a core file.
ulimit -c 0

top=$(mktemp -d)
trap 'rm -rf "$top"' EXIT
dir=$top/work
mkdir "$dir"
fail() { echo "FAIL: $*" >&2; exit 1; }

# Starts a save of a 6000 x 6000 picture (108 MB), waits until a second
# entry (the temporary file) appears beside the old file and sends the
# signal. Fails when the save ended unseen, or when it got to rename the file
# before the signal came (the old file is then the new picture).
interrupt_mid_write() {
    local signal=$1 entries
    printf 'the picture saved last time\n' > "$dir/picture.bmp"
    cp "$dir/picture.bmp" "$top/before"
    "$probe" --named-temp --size 6000 "$dir/picture.bmp" >/dev/null 2>&1 &
    local pid=$!
    while kill -0 "$pid" 2>/dev/null; do
        entries=("$dir"/*)
        if [[ ${#entries[@]} -gt 1 ]]; then
            temporary=$(ls -A "$dir" | grep -vx picture.bmp || true)
            kill "-$signal" "$pid" 2>/dev/null || true
            break
        fi
    done
    status=0
    wait "$pid" || status=$?
    cmp -s "$dir/picture.bmp" "$top/before"
}

signals=(INT TERM HUP QUIT USR1 USR2 ALRM VTALRM PROF XCPU RTMIN SEGV)
# AddressSanitizer keeps SIGSEGV for its own report, and the save leaves a
# signal the program handles itself to the program. ldd's output is read
# whole: with pipefail, grep -q ending early can fail ldd with SIGPIPE.
libraries=$(ldd "$probe" 2>/dev/null || true)
if [[ $libraries == *libasan* ]]; then
    echo "SKIP: SIGSEGV under AddressSanitizer, which handles it itself"
    signals=("${signals[@]/SEGV}")
fi
for signal in ${signals[@]}; do
    caught=no
    for attempt in 1 2 3 4 5; do
        if interrupt_mid_write "$signal"; then
            caught=yes
            break
        fi
        [[ $(ls -A "$dir") == picture.bmp ]] || fail "SIG$signal: left $(ls -A "$dir" | tr '\n' ' ')"
    done
    [[ $caught == yes ]] || fail "SIG$signal: never caught the save mid-write in 5 tries"
    # As a shell shows any process killed by a signal.
    expected=$((128 + $(kill -l "$signal")))
    [[ $status -eq $expected ]] || fail "SIG$signal: status $status, expected $expected"
    [[ $(ls -A "$dir") == picture.bmp ]] \
        || fail "SIG$signal: left $(ls -A "$dir" | tr '\n' ' ') (the temporary file was $temporary)"
done
echo "interrupted saves: nothing left behind"

# A render of some seconds, stopped after one: Ctrl+C or kill.
for name in picture.bmp picture.png; do
    for linked in no yes; do
        for signal in INT TERM; do
            rm -rf "$dir" && mkdir "$dir"
            printf 'the picture saved last time\n' > "$dir/$name"
            [[ $linked == yes ]] && ln "$dir/$name" "$dir/second"
            before=$(ls -A "$dir" | tr '\n' ' ')
            "$program" --quiet --render "$dir/$name" --detailed --size 16000 --limit 20000 \
                --x -0.745 --y 0.11 --w 0.01 >/dev/null 2>&1 &
            pid=$!
            sleep 1
            kill -0 "$pid" 2>/dev/null || fail "$name: the render ended within a second"
            kill "-$signal" "$pid"
            status=0
            wait "$pid" || status=$?
            what="$name, second link $linked, SIG$signal"
            [[ $status -eq $((128 + $(kill -l "$signal"))) ]] || fail "$what: status $status"
            [[ $(ls -A "$dir" | tr '\n' ' ') == "$before" ]] \
                || fail "$what: left $(ls -A "$dir" | tr '\n' ' ')"
            [[ $(cat "$dir/$name") == 'the picture saved last time' ]] \
                || fail "$what: the old file was changed"
        done
    done
done
echo "interrupted renders: the old file kept, nothing left behind"
