#!/usr/bin/env bash
# Builds the driver with everything `cmake --install` puts in place, and runs the demo against the built-in 7452
# simulator. The demo registers libdorvex.so in the build's registry folder and creates the driver by its ProgID.
# Arguments go to the demo: --resource <VISA resource> for a real meter, --simulate for no I/O.
set -euo pipefail
# Whatever the caller's umask: comrt loads only libraries and folders that their owner alone may write.
umask 022
root=$(cd "$(dirname "$0")/.." && pwd)
build=${DORVEX_BUILD_DIR:-$root/build}
# The tests that run this script on a copy of the tree ask for Release: no debug information, a quicker build.
build_type=${DORVEX_BUILD_TYPE:-RelWithDebInfo}

bash "$root/scripts/setup.sh" demo
# A unity build (batches of sources, see docs/layout.md) makes the first build several minutes shorter; DORVEX_UNITY=OFF
# builds one file a unit.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="$build_type" -DDORVEX_TESTS=OFF \
      -DDORVEX_UNITY="${DORVEX_UNITY:-ON}"
# CMAKE_BUILD_PARALLEL_LEVEL, when set, is the number of build jobs; else every core builds.
cmake --build "$build" -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
# Always the build's own registry: a registration the user made elsewhere stays as it is.
export COMRT_REGISTRY_DIR=$build/registry
"$build/examples/dorvex_demo" "$@"
echo
echo "Install the driver, its headers, comrt-regsvr and dorvex_sim with:"
echo "  cmake --install $build --prefix <dir>"
