#!/bin/sh
# Builds TALLYSLATE (installing what is missing when run as root) and runs it.
# With --sample first, a copy of the sample class in examples/ is made in a
# new scratch directory outside the checkout and opened there, so the file in
# the repository is never changed.
# The build goes outside the source tree (TALLYSLATE_BUILD_DIR, by default
# ~/.cache/tallyslate/build) and its output into a log there, which is shown
# only when the build fails: the screen belongs to the program once it runs.
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup-deps.sh"
build=${TALLYSLATE_BUILD_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/tallyslate/build}
mkdir -p "$build"
log="$build/build.log"
if ! { cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo &&
       cmake --build "$build" --target tallyslate; } >"$log" 2>&1; then
    tail -n 40 "$log" >&2
    echo "the build failed; the whole log is $log" >&2
    exit 1
fi
if [ "$1" = "--sample" ]; then
    shift
    scratch=$(mktemp -d "${TMPDIR:-/tmp}/tallyslate-sample.XXXXXX")
    cp "$root/examples/sample.tly" "$scratch/sample.tly"
    echo "The sample class is copied to $scratch/sample.tly"
    cd "$scratch"
    exec "$build/tallyslate" "$@" sample.tly
fi
exec "$build/tallyslate" "$@"
