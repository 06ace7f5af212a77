#!/usr/bin/env bash
# Builds everything with ThreadSanitizer and runs every test under it: a data race or a lock-order inversion in any
# test that starts threads fails that test. Called by scripts/test.sh; extra arguments go to ctest.
# CMAKE_BUILD_PARALLEL_LEVEL, CTEST_PARALLEL_LEVEL and DORVEX_UNITY as for scripts/test.sh.
set -euo pipefail
# Whatever the caller's umask: comrt loads only libraries and folders that their owner alone may write.
umask 022
root=$(cd "$(dirname "$0")/.." && pwd)
build=${DORVEX_TSAN_BUILD_DIR:-$root/build-tsan}
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
tests=${CTEST_PARALLEL_LEVEL:-$(nproc)}

bash "$root/scripts/setup.sh" test
echo "== tsan: building with ThreadSanitizer in $build ($jobs jobs)"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
      -DDORVEX_TSAN=ON -DDORVEX_WERROR=ON -DDORVEX_TESTS=ON -DDORVEX_UNITY="${DORVEX_UNITY:-ON}" >/dev/null
cmake --build "$build" -j "$jobs"

export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}
echo "== tsan: every test under ThreadSanitizer ($tests at once)"
ctest --test-dir "$build" --output-on-failure -j "$tests" "$@"
