#!/usr/bin/env bash
# Builds the I/O-path benchmarks (Release, no sanitizers), runs them and checks their bars.
# Extra arguments go to the timing program, e.g. --benchmark_repetitions=25 or
# --benchmark_filter=ListRead. Exit status 1 when a bar is missed or could not be measured. PyVISA's figures follow
# for reference.
set -euo pipefail
# Whatever the caller's umask: comrt loads only libraries and folders that their owner alone may write.
umask 022
root=$(cd "$(dirname "$0")/.." && pwd)
build=${DORVEX_BENCH_BUILD_DIR:-$root/build-bench}

bash "$root/scripts/setup.sh" bench
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DDORVEX_SANITIZE=OFF -DDORVEX_WERROR=OFF -DDORVEX_TESTS=OFF -DDORVEX_BENCH=ON
# CMAKE_BUILD_PARALLEL_LEVEL, when set, is the number of build jobs; else every core builds.
cmake --build "$build" -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" --target dorvex_bench dorvex_bench_memory dorvex_sim

# A registry of the build's own, so that no run touches the user's.
export COMRT_REGISTRY_DIR="$build/bench-registry"

status=0
echo "== timing: engine against baseline, medians of interleaved repetitions"
"$build/bench/dorvex_bench" "$@" || status=1

echo
echo "== peak memory (a process of its own)"
# One peak-memory bar: dorvex_bench_memory exits 1 when it is missed, 2 when it cannot measure.
memory_bar() {
  local what=$1 memory=0
  shift
  "$build/bench/dorvex_bench_memory" "$@" || memory=$?
  if ((memory == 1)); then
    echo "bar missed: $what"
    status=1
  elif ((memory != 0)); then
    echo "bar not measured: $what"
    status=1
  fi
}
memory_bar "peak memory of the block read"
memory_bar "peak memory of the block read over loopback TCP" loopback
memory_bar "peak memory of the block through ReadBytes against the plain client's" direct
"$build/bench/dorvex_bench_memory" scanf || true

echo
echo "== reference, no bar: PyVISA with pyvisa-py (scripts/bench_pyvisa.py; DORVEX_BENCH_PYVISA=0 skips it)"
if [[ ${DORVEX_BENCH_PYVISA:-1} != 0 ]]; then
  /usr/bin/python3 "$root/scripts/bench_pyvisa.py" 11 "$build/sim/dorvex_sim" || echo "pyvisa: not measured"
fi

echo
if ((status == 0)); then
  echo "bench: every bar met"
else
  echo "bench: bars missed or not measured (see the tables above)"
fi
exit "$status"
