# Shared by run.sh and test.sh: install what is missing, then configure and
# build one build tree.  Source it; do not run it.

repo_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# install_missing_packages LIST...: the packages named in the lists under
# scripts/ that are not installed yet.
install_missing_packages() {
    local missing=() pkg list status
    for list in "$@"; do
        while read -r pkg; do
            case "$pkg" in ''|'#'*) continue ;; esac
            # Read whole: a pipe into grep -q could fail the writer with
            # SIGPIPE under pipefail and read as not installed.
            status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
            [[ $status == *'install ok installed'* ]] || missing+=("$pkg")
        done < "$repo_root/scripts/$list"
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=
    [ "$(id -u)" -ne 0 ] && sudo=sudo
    $sudo apt-get update
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
}

# configure_tree DIR [cmake options...]: Ninja for a new tree; a tree made
# earlier keeps the generator it was made with.
configure_tree() {
    local dir=$1; shift
    local generator=()
    [ -f "$dir/CMakeCache.txt" ] || generator=(-G Ninja)
    cmake -S "$repo_root" -B "$dir" "${generator[@]}" "$@"
}

# build_tree DIR [TARGET...]: the whole tree, or only the targets named.
build_tree() {
    local dir=$1; shift
    local targets=()
    [ $# -gt 0 ] && targets=(--target "$@")
    cmake --build "$dir" --parallel "$(nproc)" "${targets[@]}"
}
