#!/usr/bin/env bash
# Builds the viewer if needed and starts it with the arguments given. Only
# the viewer: the tests and benchmarks are scripts/test.sh's.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
install_missing_packages viewer-packages.txt
configure_tree "$repo_root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
build_tree "$repo_root/build" dedarezava
exec "$repo_root/build/app/dedarezava" "$@"
