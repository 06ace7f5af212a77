#!/usr/bin/env bash
# The README's steps from a fresh clone to a reading, in order, on a copy of the tree in <work>: the demo, the
# install command it prints, registration with the installed comrt-regsvr, the installed simulator, and the C
# example, the C++ example and the README's C++ snippet built with pkg-config against the install and run against
# the simulator, and the README's CMake project (find_package(dorvex)) built around the C++ example against the
# install and run against the simulator. The README's simulator port (5025) is swapped for a free one, as the
# simulator step below explains. Nothing is written outside <work>.
#
#   readme_steps.sh <source tree> <work folder>
set -euo pipefail
src=$(cd "$1" && pwd)
work=$2

step() { printf '\n== %s\n' "$*"; }
fail() {
  printf 'readme_steps: %s\n' "$*" >&2
  exit 1
}

sim_pid=
cleanup() { if [[ -n $sim_pid ]]; then kill "$sim_pid" 2>/dev/null || true; wait "$sim_pid" 2>/dev/null || true; fi; }
trap cleanup EXIT

rm -rf "$work"
mkdir -p "$work"
work=$(cd "$work" && pwd)
clone=$work/dorvex
prefix=$work/prefix
user_registry=$work/user-registry

step "a fresh clone: the files git knows of, without any build folder"
mkdir -p "$clone"
if git -C "$src" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git -C "$src" ls-files -z --cached --others --exclude-standard |
    (cd "$src" && tar --null --ignore-failed-read -T - -cf -) | tar -xf - -C "$clone"
else # an unpacked archive of the sources
  tar -C "$src" --exclude='./build*' -cf - . | tar -xf - -C "$clone"
fi
[[ -f $clone/README.md && ! -e $clone/build ]] || fail "the copy of $src is incomplete"
readme=$clone/README.md

# A registry of the user's own, which the demo must leave alone and which the later steps use.
export COMRT_REGISTRY_DIR=$user_registry

step "bash scripts/demo.sh"
# Two build jobs, the processors the test is given.
(cd "$clone" && DORVEX_BUILD_TYPE=Release CMAKE_BUILD_PARALLEL_LEVEL=2 bash scripts/demo.sh) | tee "$work/demo.log"
[[ ! -e $user_registry ]] || fail "the demo wrote into the user's COMRT_REGISTRY_DIR"
[[ -d $clone/build/registry ]] || fail "the demo did not register into build/registry"
# The file the demo says it registered is the one the README names, the file the registry records.
grep -qF 'records: `build/libdorvex.so.1`' "$readme" || fail "the README no longer names the file the demo registers"
grep -q '^Registered: *.*/build/libdorvex\.so\.1 in ' "$work/demo.log" ||
  fail "the demo did not say it registered build/libdorvex.so.1"

step "the install command the demo printed"
install_line=$(sed -n 's/^ *\(cmake --install .*\)$/\1/p' "$work/demo.log")
[[ $install_line == "cmake --install $clone/build --prefix <dir>" ]] || fail "unexpected install line: $install_line"
grep -qF 'cmake --install build --prefix <dir>' "$readme" || fail "the README no longer shows the install command"
read -r -a install_command <<<"${install_line//<dir>/$prefix}"
(cd "$clone" && "${install_command[@]}")
for installed in bin/comrt-regsvr bin/dorvex_sim lib/libdorvex.so lib/pkgconfig/dorvex.pc \
  lib/cmake/dorvex/dorvexConfig.cmake include/dorvex/dorvex.h; do
  [[ -e $prefix/$installed ]] || fail "not installed: $installed"
done

step "<dir>/bin/comrt-regsvr register <dir>/lib/libdorvex.so"
grep -qF '<dir>/bin/comrt-regsvr register <dir>/lib/libdorvex.so' "$readme" || fail "the README lost the register step"
"$prefix/bin/comrt-regsvr" register "$prefix/lib/libdorvex.so"

step "<dir>/bin/dorvex_sim --port 5025 --log &"
# The README fixes the port so that its lines paste. This test may run beside another copy of itself, or beside a
# program that holds 5025, so it swaps the README's port in exactly two places: this command line, where port 0 lets
# the simulator take a free port, and the resource of the README's example lines (readme_run below), which get the
# port the simulator took. Everything else runs as the README shows it.
readme_port=5025
sim_line=$(grep -m1 -E "^<dir>/bin/dorvex_sim --port $readme_port --log & +#" "$readme") ||
  fail "the README lost the simulator step"
sim_line=${sim_line%%#*}
sim_line=${sim_line%&*}
grep -qF "dorvex_sim: 7452P listening on 127.0.0.1 port $readme_port, resource TCPIP::127.0.0.1::$readme_port::SOCKET" \
  "$readme" || fail "the README no longer shows the simulator's first line for port $readme_port"
sim_line=${sim_line//<dir>/$prefix}
eval "${sim_line/--port $readme_port /--port 0 }" '>"$work/sim.log" 2>&1 &'
sim_pid=$!
for _ in $(seq 100); do
  [[ -s $work/sim.log ]] && break
  sleep 0.1
done
resource=$(sed -n '1s/^dorvex_sim: .* listening on 127\.0\.0\.1 port [0-9]*, resource \(TCPIP::127\.0\.0\.1::[0-9]*::SOCKET\)$/\1/p' \
  "$work/sim.log")
[[ -n $resource ]] || fail "the simulator did not say where it listens: $(cat "$work/sim.log")"
echo "resource: $resource"

export PKG_CONFIG_PATH=$prefix/lib/pkgconfig
# The README's build lines, run as they stand in the clone.
readme_line() {
  local line
  line=$(grep -m1 -E "^$1" "$readme") || fail "the README has no line starting with: $1"
  printf '%s\n' "$line"
}
run_example() {
  local output
  output=$("$@") || fail "$* failed: $output"
  printf '%s\n' "$output"
  grep -q '^reading: ' <<<"$output" || fail "$1 printed no reading"
}

# The README's line that runs an example against the simulator, with the port the simulator took.
readme_run() {
  local line words
  line=$(grep -m1 -x "\./$1 TCPIP::127\.0\.0\.1::$readme_port::SOCKET" "$readme") || fail "the README lost the run of $1"
  read -r -a words <<<"${line//TCPIP::127.0.0.1::$readme_port::SOCKET/$resource}"
  (cd "$clone" && run_example "${words[@]}")
}

step "the C example"
c_build=$(readme_line 'cc -std=c99 examples/dorvex_example.c ')
(cd "$clone" && eval "$c_build")
readme_run dorvex_example

step "the C++ example"
cpp_build=$(readme_line 'c\+\+ -std=c\+\+20 examples/dorvex_client.cpp ')
(cd "$clone" && eval "$cpp_build")
readme_run dorvex_client

step "the README's C++ snippet"
awk '/^```cpp$/ { inside = 1; next } /^```$/ { inside = 0 } inside' "$readme" >"$work/client.cpp"
grep -q 'CoCreateInstance' "$work/client.cpp" || fail "no C++ snippet found in the README"
snippet_build=$(grep -m1 -o 'c++ -std=c++20 client.cpp $(pkg-config --cflags --libs dorvex)' "$readme") ||
  fail "the README lost the snippet's build line"
(cd "$work" && eval "$snippet_build -o client")
"$work/client" || fail "the snippet could not create the driver"

step "the README's CMake project, with find_package(dorvex)"
consumer=$work/cmake-consumer
mkdir -p "$consumer"
awk '/^```cmake$/ { inside = 1; next } /^```$/ { inside = 0 } inside' "$readme" >"$consumer/CMakeLists.txt"
grep -q 'find_package(dorvex' "$consumer/CMakeLists.txt" || fail "no CMake project found in the README"
grep -q 'dorvex::dorvex' "$consumer/CMakeLists.txt" || fail "the README's CMake project does not link dorvex::dorvex"
cp "$clone/examples/dorvex_client.cpp" "$consumer/client.cpp"
cmake_configure=$(grep -m1 -o 'cmake -S \. -B build -DCMAKE_PREFIX_PATH=<dir>' "$readme") ||
  fail "the README lost the CMake project's configure line"
(cd "$consumer" && eval "${cmake_configure//<dir>/$prefix}" && cmake --build build)
run_example "$consumer/build/client" "$resource"

step "a machine-wide registration by one user serves another"
# No registry folder of the test's: the machine's folder below the prefix, and each user's own below their home.
(
  unset COMRT_REGISTRY_DIR
  export HOME=$work/home-installer XDG_DATA_HOME=$work/home-installer/.local/share
  "$prefix/bin/comrt-regsvr" register "$prefix/lib/libdorvex.so"
)
[[ -n $(ls -A "$prefix/var/lib/comrt-registry") ]] || fail "the machine-wide registration wrote nothing below the prefix"
[[ ! -e $work/home-installer/.local/share/comrt-registry/HKEY_LOCAL_MACHINE.hive ]] || fail "machine-wide entries went to a home"
(
  unset COMRT_REGISTRY_DIR
  export HOME=$work/home-user XDG_DATA_HOME=$work/home-user/.local/share
  run_example "$clone/dorvex_example" "$resource"
)

grep -q '^received: \*IDN?' "$work/sim.log" || fail "the simulator logged no identity query"

step "uninstall: unregister, then remove the files of the manifest and the folders"
# The README's lines without their comments, <dir> being the prefix.
uninstall_line() {
  local line
  line=$(grep -m1 -F "$1" "$readme") || fail "the README lost the uninstall line: $1"
  line=${line%%#*}
  printf '%s\n' "${line//<dir>/$prefix}"
}
unregister=$(uninstall_line '<dir>/bin/comrt-regsvr unregister <dir>/lib/libdorvex.so')
remove_files=$(uninstall_line "xargs -d '\\n' rm -f < build/install_manifest.txt")
remove_folders=$(uninstall_line 'rm -r <dir>/lib/dorvex ')
eval "$unregister"
(
  unset COMRT_REGISTRY_DIR
  export HOME=$work/home-installer XDG_DATA_HOME=$work/home-installer/.local/share
  eval "$unregister"
)
! grep -rqs 'libdorvex' "$user_registry" "$prefix/var/lib/comrt-registry" || fail "a registration outlived unregister"
(cd "$clone" && eval "$remove_files" && eval "$remove_folders")
left=$(cd "$prefix" && find . -not -type d -not -path './var/lib/comrt-registry/*')
[[ -z $left ]] || fail "left after the uninstall: $left"
# The prefix is the install's own folder, so the README's last line removes the rest.
remove_rest=$(uninstall_line 'rm -r <dir>  ')
eval "$remove_rest"
[[ ! -e $prefix ]] || fail "the install folder outlived the README's last uninstall line"
step "all steps passed"
