#!/usr/bin/env bash
# Builds the driver and runs the demo against the built-in 7452 simulator. The demo registers libdorvex.so in the
# build's registry folder and creates the driver by its ProgID.
# Arguments go to the demo: --resource <VISA resource> for a real meter, --simulate for no I/O.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${DORVEX_BUILD_DIR:-$root/build}

bash "$root/scripts/setup.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDORVEX_TESTS=OFF
cmake --build "$build" -j "$(nproc)" --target dorvex_demo
# A registry of the build's own, so the demo never writes to the user's.
export COMRT_REGISTRY_DIR=${COMRT_REGISTRY_DIR:-$build/registry}
"$build/examples/dorvex_demo" "$@"
