#!/usr/bin/env bash
# Installs the Debian packages that a task needs, with apt-get. Quick when all is there.
#
#   scripts/setup.sh [demo|test|bench|fuzz ...]     (no group: all of them)
#
#   demo   build the driver, its tools and the examples (scripts/demo.sh)
#   test   the same with GoogleTest, for the test suites (scripts/test.sh, scripts/tsan.sh)
#   bench  the same with Google Benchmark, and PyVISA and numpy for the reference figures (scripts/bench.sh)
#   fuzz   the test suites' packages with clang and its libFuzzer runtime (scripts/fuzz.sh)
#
# Run as root, or as a user with sudo. Otherwise it names the missing packages, prints the command for root and
# exits 1; 2 for an unknown group.
set -euo pipefail
# Whatever the caller's umask: comrt loads only libraries and folders that their owner alone may write.
umask 022

build=(build-essential g++ cmake ninja-build pkg-config libxml2-dev)
gtest=(googletest libgtest-dev libgmock-dev libxml2-utils)

groups=("$@")
if ((${#groups[@]} == 0)); then
  groups=(demo test bench fuzz)
fi
packages=("${build[@]}")
for group in "${groups[@]}"; do
  case $group in
    demo) ;;
    test) packages+=("${gtest[@]}") ;;
    bench) packages+=(libbenchmark-dev python3-pyvisa python3-pyvisa-py python3-numpy) ;;
    fuzz) packages+=("${gtest[@]}" clang libclang-rt-14-dev) ;;
    *)
      echo "usage: $0 [demo|test|bench|fuzz ...]" >&2
      exit 2
      ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  if [[ " ${missing[*]} " != *" $p "* ]] &&
    ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
((${#missing[@]})) || exit 0

sudo_cmd=()
if [[ $(id -u) -ne 0 ]]; then
  if ! command -v sudo >/dev/null 2>&1; then
    echo "setup: missing packages: ${missing[*]}" >&2
    echo "setup: this user is not root and there is no sudo; as root, run:" >&2
    echo "  apt-get update && apt-get install -y --no-install-recommends ${missing[*]}" >&2
    exit 1
  fi
  sudo_cmd=(sudo)
fi
echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
