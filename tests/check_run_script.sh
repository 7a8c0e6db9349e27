#!/bin/sh
# scripts/run.sh builds outside the source tree and leaves nothing of the
# build on the screen: run with --version, its whole output is the version
# line, and no file of the source tree was added or changed.
# Arguments: the source tree, a build directory for the script, the tests'
# own build tree (left out of the comparison).
set -e
src=$1
build=$2
own=$(cd "$3" && pwd)
listing() {
    find "$src" -path "$src/.git" -prune -o -path "$own" -prune -o -printf '%p %T@ %s\n' | sort
}
before=$(listing)
out=$(TALLYSLATE_BUILD_DIR="$build" CMAKE_BUILD_PARALLEL_LEVEL=4 "$src/scripts/run.sh" --version 2>&1)
if [ "$out" != "TALLYSLATE version 2.23b" ]; then
    echo "run.sh showed more than the program's output:" >&2
    printf '%s\n' "$out" | head -n 10 >&2
    exit 1
fi
after=$(listing)
if [ "$before" != "$after" ]; then
    echo "run.sh wrote into the source tree:" >&2
    printf '%s\n' "$before" >/tmp/run_script_before.$$
    printf '%s\n' "$after" | diff /tmp/run_script_before.$$ - | head -n 10 >&2
    rm -f /tmp/run_script_before.$$
    exit 1
fi
[ -x "$build/tallyslate" ] || { echo "no program in $build" >&2; exit 1; }
