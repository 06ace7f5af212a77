#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer and runs every test, then the same under
# ThreadSanitizer (scripts/tsan.sh), then each fuzz target for a short while. CMAKE_BUILD_PARALLEL_LEVEL is the number
# of build jobs and CTEST_PARALLEL_LEVEL the number of tests run at once (both: every core when unset). The three
# configurations are unity builds (batches of sources, see docs/layout.md), which CI makes from scratch far faster;
# DORVEX_UNITY=OFF builds them one file a unit. Extra arguments go to ctest.
set -euo pipefail
# Whatever the caller's umask: comrt loads only libraries and folders that their owner alone may write.
umask 022
root=$(cd "$(dirname "$0")/.." && pwd)
build=${DORVEX_TEST_BUILD_DIR:-$root/build-test}
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
tests=${CTEST_PARALLEL_LEVEL:-$(nproc)}

bash "$root/scripts/setup.sh" test
echo "== test: building with AddressSanitizer and UndefinedBehaviorSanitizer in $build ($jobs jobs)"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
      -DDORVEX_SANITIZE=ON -DDORVEX_WERROR=ON -DDORVEX_TESTS=ON -DDORVEX_UNITY="${DORVEX_UNITY:-ON}" >/dev/null
cmake --build "$build" -j "$jobs"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:strict_string_checks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
echo "== test: every test under the sanitizers ($tests at once)"
ctest --test-dir "$build" --output-on-failure -j "$tests" "$@"
bash "$root/scripts/tsan.sh"
echo "== test: each fuzz target for 10 seconds (scripts/fuzz.sh)"
bash "$root/scripts/fuzz.sh" 10
echo "== test: all passed"
