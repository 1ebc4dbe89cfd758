#!/usr/bin/env bash
# Saving as an ordinary user where a temporary file cannot take the target's
# place: an existing writable file in a read-only folder is written in
# place; another user's writable file in a shared sticky folder is refused,
# as anyone may have put it there. A file
# the user may not create still gets the creation error, and a write that
# fails in place still gets the write error.
# usage: savepicture_otheruser.sh SAVE_PROBE
# Exits with 77 (skipped) where it cannot switch to an unprivileged user.
set -euo pipefail
probe=$1
user=nobody
other=daemon

if [[ $(id -u) -ne 0 ]] || ! command -v setpriv >/dev/null \
    || ! id "$user" >/dev/null 2>&1 || ! id "$other" >/dev/null 2>&1; then
    echo "SKIP: needs root, setpriv and the users $user and $other to test as another user"
    exit 77
fi

dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
chmod 755 "$dir"
# The build tree may not be open to that user; a copy in the test's folder is.
if setpriv --reuid="$user" --regid="$(id -g "$user")" --clear-groups test -x "$probe"; then
    run=$probe
else
    run=$dir/save_probe
    cp "$probe" "$run"
    chmod 755 "$run"
fi

fail() { echo "FAIL: $*" >&2; exit 1; }

# Runs the probe as the unprivileged user; extra arguments go to bash first
# (a file size cap).
as_user() {
    local limit=$1 path=$2
    setpriv --reuid="$user" --regid="$(id -g "$user")" --clear-groups \
        bash -c "trap '' XFSZ; $limit exec \"\$0\" \"\$1\"" "$run" "$path"
}

expect_saved() {
    local path=$1 owner=$2 status=0 message
    message=$(as_user "" "$path") || status=$?
    [[ $status -eq 0 ]] || fail "$path: status $status, message '$message'"
    [[ $(stat -c %s "$path") -eq 120054 ]] || fail "$path: $(stat -c %s "$path") bytes"
    [[ $(stat -c %U "$path") == "$owner" ]] || fail "$path: now owned by $(stat -c %U "$path")"
}

expect_error() {
    local limit=$1 path=$2 expected=$3 status=0 message
    message=$(as_user "$limit" "$path") || status=$?
    [[ $status -eq 1 ]] || fail "$path: status $status, expected 1"
    [[ $message == "$expected" ]] || fail "$path: message '$message', expected '$expected'"
}

only() {
    local folder=$1 expected=$2
    [[ $(ls -A "$folder" | tr '\n' ' ') == "$expected" ]] \
        || fail "$folder holds: $(ls -A "$folder" | tr '\n' ' ')"
}

# A folder the user may not write in, with a file the user may.
mkdir -m 755 "$dir/readonly"
printf 'old picture\n' > "$dir/readonly/picture.bmp"
chown "$user" "$dir/readonly/picture.bmp"
expect_saved "$dir/readonly/picture.bmp" "$user"
# A new file cannot be made there: the creation error, nothing written.
expect_error "" "$dir/readonly/new.bmp" "ﾌｧｲﾙ $dir/readonly/new.bmp を作成できません"
only "$dir/readonly" "picture.bmp "

# A shared sticky folder with a third user's file that everyone may write:
# anyone could have put it there, so it is not written into, and the user
# may not replace it. One of the user's own is replaced through a
# temporary file as usual.
mkdir -m 1777 "$dir/shared"
printf 'old picture\n' > "$dir/shared/theirs.bmp"
chown "$other" "$dir/shared/theirs.bmp"
chmod 666 "$dir/shared/theirs.bmp"
expect_error "" "$dir/shared/theirs.bmp" "ﾌｧｲﾙ $dir/shared/theirs.bmp を作成できません"
[[ $(cat "$dir/shared/theirs.bmp") == 'old picture' ]] || fail "theirs.bmp was written into"
printf 'old picture\n' > "$dir/shared/mine.bmp"
chown "$user" "$dir/shared/mine.bmp"
expect_saved "$dir/shared/mine.bmp" "$user"
only "$dir/shared" "mine.bmp theirs.bmp "

# Writing in place into a file capped at 50 KiB fails with the write error.
expect_error "ulimit -f 50;" "$dir/readonly/picture.bmp" "ｽﾄﾘｰﾑへの書き込みｴﾗｰ"
only "$dir/shared" "mine.bmp theirs.bmp "
only "$dir/readonly" "picture.bmp "
echo "saving as another user: all checks passed"
