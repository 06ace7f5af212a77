#!/usr/bin/env bash
# Builds everything with ThreadSanitizer and runs every test under it: a data race or a lock-order inversion in any
# test that starts threads fails that test. Called by scripts/test.sh; extra arguments go to ctest.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${DORVEX_TSAN_BUILD_DIR:-$root/build-tsan}

bash "$root/scripts/setup.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
      -DDORVEX_TSAN=ON -DDORVEX_WERROR=ON -DDORVEX_TESTS=ON
cmake --build "$build" -j "$(nproc)"

export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" "$@"
