#!/usr/bin/env bash
# Builds the fuzz targets of tests/fuzz with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer) and runs
# each one for a bounded time on a copy of its seed corpus. New inputs and crash reproducers go to a scratch folder,
# never into the repository. Fails when any target crashes or breaks an invariant.
#
#   scripts/fuzz.sh [seconds-per-target] [target ...]     (default 120 seconds, every target)
#
# DORVEX_FUZZ_BUILD_DIR (default build-fuzz) and DORVEX_FUZZ_SCRATCH (default a new folder under /tmp) move the two.
# CMAKE_BUILD_PARALLEL_LEVEL is the number of build jobs (every core when unset); DORVEX_UNITY as for scripts/test.sh.
set -euo pipefail
# Whatever the caller's umask: comrt loads only libraries and folders that their owner alone may write.
umask 022
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-120}
shift || true
build=${DORVEX_FUZZ_BUILD_DIR:-$root/build-fuzz}
scratch=${DORVEX_FUZZ_SCRATCH:-}
own_scratch=0
if [[ -z $scratch ]]; then
  scratch=$(mktemp -d /tmp/dorvex-fuzz.XXXXXX)
  own_scratch=1
fi

if [[ ! $seconds =~ ^[0-9]+$ ]]; then
  echo "usage: $0 [seconds-per-target] [target ...]" >&2
  exit 2
fi

bash "$root/scripts/setup.sh" fuzz
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
echo "fuzz: building the targets with clang in $build ($jobs jobs)"

# Every library the targets use is instrumented for coverage; only the targets link the fuzzer's main.
# Warnings are not errors here: the gcc build is the one that keeps the tree warning-free.
flags="-O1 -g -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
      -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
      -DDORVEX_FUZZ=ON -DDORVEX_SANITIZE=OFF -DDORVEX_WERROR=OFF -DDORVEX_TESTS=ON \
      -DDORVEX_UNITY="${DORVEX_UNITY:-ON}" >/dev/null

targets=("$@")
if ((${#targets[@]} == 0)); then
  # Every seed corpus belongs to one target.
  for dir in "$root"/tests/fuzz/corpus/*/; do
    targets+=("$(basename "$dir")")
  done
fi
cmake --build "$build" -j "$jobs" --target "${targets[@]/#/fuzz_}"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=1}
# The scanf target compares each reply read from memory with the same reply read in chunks through the session
# buffer; DORVEX_FUZZ_CHUNK_ORACLE=off leaves that out while a known difference is being fixed.
export DORVEX_FUZZ_CHUNK_ORACLE=${DORVEX_FUZZ_CHUNK_ORACLE:-on}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

failed=()
for name in "${targets[@]}"; do
  work="$scratch/$name"
  mkdir -p "$work/corpus" "$work/artifacts" "$work/registry"
  cp -r "$root/tests/fuzz/corpus/$name/." "$work/corpus/"
  echo "fuzz: $name for ${seconds}s (scratch $work)"
  # From inside the scratch folder, so that nothing a target might write lands elsewhere.
  if ! (cd "$work" && COMRT_REGISTRY_DIR="$work/registry" "$build/tests/fuzz/fuzz_$name" \
          -max_total_time="$seconds" -timeout=20 -rss_limit_mb=3072 -max_len=8192 -print_final_stats=1 \
          -artifact_prefix="$work/artifacts/" "$work/corpus" >"$work/log" 2>&1); then
    failed+=("$name")
    echo "fuzz: $name FAILED; reproducer(s): $(ls "$work/artifacts")" >&2
    tail -n 60 "$work/log" >&2
  else
    grep -E '^stat::number_of_executed_units|^Done ' "$work/log" | tr '\n' ' '
    echo
  fi
done

if ((${#failed[@]})); then
  echo "fuzz: failures in ${failed[*]} (inputs under $scratch)" >&2
  exit 1
fi
echo "fuzz: ${#targets[@]} targets, ${seconds}s each, no finding"
# A scratch folder of our own is not needed after a clean run.
if ((own_scratch)); then
  rm -rf "$scratch"
fi
