#!/usr/bin/env bash
# Builds the driver and runs the demo.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${DORVEX_BUILD_DIR:-$root/build}

bash "$root/scripts/setup.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDORVEX_TESTS=OFF
cmake --build "$build" -j "$(nproc)"
"$build/examples/dorvex_demo" "$@"
