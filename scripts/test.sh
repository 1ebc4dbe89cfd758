#!/usr/bin/env bash
# Builds and runs every test: once as an optimised build, once under
# AddressSanitizer and UndefinedBehaviorSanitizer. Ends with one line for
# both, "N passed, N failed", and fails if anything did.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
install_missing_packages viewer-packages.txt test-packages.txt

jobs=$(nproc)
summary=()
total_passed=0
total_failed=0

# run_tree NAME DIR TIMEOUT [cmake options...]: builds DIR and runs its
# tests, tests that must run alone one at a time (CTest's RUN_SERIAL), the
# others side by side. A build that fails counts as one failure.
run_tree() {
    local name=$1 dir=$2 timeout=$3; shift 3
    local log="$dir/test-summary.log" passed=0 failed=0 skipped=0 line
    if ! configure_tree "$dir" -DDEDAREZAVA_TESTS=ON "$@" || ! build_tree "$dir"; then
        summary+=("$name: the build failed")
        total_failed=$((total_failed + 1))
        return 0
    fi
    ctest --test-dir "$dir" --output-on-failure --timeout "$timeout" -j "$jobs" \
        | tee "$log" || true
    # CTest's own count: "95% tests passed, 1 tests failed out of 20".
    line=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests failed out of [0-9]+' "$log" || true)
    if [[ $line =~ ([0-9]+)\ tests\ failed\ out\ of\ ([0-9]+) ]]; then
        failed=${BASH_REMATCH[1]}
        passed=$((BASH_REMATCH[2] - failed))
        skipped=$(grep -cE '^[[:space:]]*[0-9]+ - .* \(Skipped\)$' "$log" || true)
        passed=$((passed - skipped))
    else
        failed=1  # no count: CTest itself failed
    fi
    summary+=("$name: $passed passed, $skipped skipped, $failed failed")
    total_passed=$((total_passed + passed))
    total_failed=$((total_failed + failed))
}

run_tree "Plain build" "$repo_root/build" 600 -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DDEDAREZAVA_BENCHMARKS=ON
# No benchmarks here: timings under the sanitizers tell nothing.
run_tree "sanitizer build" "$repo_root/build-asan" 900 \
    -DCMAKE_BUILD_TYPE=Debug -DDEDAREZAVA_SANITIZE=ON -DDEDAREZAVA_BENCHMARKS=OFF

echo
line=$(printf '%s; ' "${summary[@]}")
echo "${line%; }"
echo "$total_passed passed, $total_failed failed"
[ "$total_failed" -eq 0 ]
