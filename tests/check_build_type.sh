#!/bin/sh
# A build directory configured without a build type builds optimised
# (Release); one given a build type keeps it.
# Usage: check_build_type.sh SOURCE_DIR
set -e
src=$1
dir=$(mktemp -d /tmp/tallyslate-build-type.XXXXXX)
trap 'rm -rf "$dir"' EXIT
type_of() { # BUILD_DIR: the build type its cache holds
    sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$1/CMakeCache.txt"
}
cmake -S "$src" -B "$dir/none" -G Ninja >/dev/null
cmake -S "$src" -B "$dir/debug" -G Ninja -DCMAKE_BUILD_TYPE=Debug >/dev/null
status=0
[ "$(type_of "$dir/none")" = Release ] || { echo "no build type gave '$(type_of "$dir/none")', not Release"; status=1; }
[ "$(type_of "$dir/debug")" = Debug ] || { echo "Debug gave '$(type_of "$dir/debug")'"; status=1; }
# The optimisation reaches the compiler.
grep -q -- '-O3' "$dir/none/build.ninja" || grep -rq -- '-O3' "$dir/none/CMakeFiles/rules.ninja" ||
    { echo "the build without a build type is not optimised"; status=1; }
exit $status
