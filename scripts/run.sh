#!/bin/sh
# Builds TALLYSLATE (installing what is missing when run as root) and runs it.
# With --sample first, a copy of the sample class in examples/ (its gradebook
# and its notes) is made in a new scratch directory outside the checkout and
# opened there, so the files in the repository are never changed. When the
# program ends the scratch directory is removed, unless the class was saved:
# then it is kept, and the script says where.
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
    cp "$root/examples/sample.TLN" "$scratch/sample.TLN"
    echo "The sample class is copied to $scratch/sample.tly"
    # Which files stand at the class's names: a save puts new ones there.
    stamp() { (cd "$scratch" && ls -i --full-time sample.tly sample.TLN 2>/dev/null); }
    before=$(stamp)
    status=0
    (cd "$scratch" && exec "$build/tallyslate" "$@" sample.tly) || status=$?
    if [ "$(stamp)" != "$before" ]; then
        echo "The sample class was saved; it is kept in $scratch/sample.tly"
    else
        rm -rf "$scratch"
    fi
    exit $status
fi
exec "$build/tallyslate" "$@"
