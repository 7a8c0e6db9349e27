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

# --sample: the copy is opened in a scratch directory that is gone when the
# program ends, unless the class was saved there (--average saves it).
sample_dir() { # the run's output: the scratch directory it named
    printf '%s\n' "$1" | sed -n 's|^The sample class is copied to \(.*\)/sample.tly$|\1|p'
}
out=$(TALLYSLATE_BUILD_DIR="$build" "$src/scripts/run.sh" --sample --version 2>&1)
scratch=$(sample_dir "$out")
[ -n "$scratch" ] || { echo "run.sh --sample did not say where the copy is: $out" >&2; exit 1; }
[ ! -e "$scratch" ] || { echo "run.sh --sample left $scratch behind" >&2; exit 1; }
case "$out" in *"kept in"*) echo "run.sh --sample kept a class it never saved: $out" >&2; exit 1 ;; esac
out=$(TALLYSLATE_BUILD_DIR="$build" "$src/scripts/run.sh" --sample --average 2>&1)
scratch=$(sample_dir "$out")
[ -n "$scratch" ] || { echo "run.sh --sample did not say where the copy is: $out" >&2; exit 1; }
if ! printf '%s\n' "$out" | grep -qx "The sample class was saved; it is kept in $scratch/sample.tly" ||
   [ ! -f "$scratch/sample.tly" ] || [ ! -f "$scratch/sample.TLN" ]; then
    echo "run.sh --sample did not keep the saved class: $out" >&2
    exit 1
fi
rm -rf "$scratch"
