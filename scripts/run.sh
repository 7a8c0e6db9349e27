#!/bin/sh
# Builds TALLYSLATE (installing what is missing when run as root) and runs it.
# With --sample first, a copy of the sample class in examples/ is made in a
# new scratch directory outside the checkout and opened there, so the file in
# the repository is never changed.
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup-deps.sh"
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root/build" --target tallyslate
if [ "$1" = "--sample" ]; then
    shift
    scratch=$(mktemp -d "${TMPDIR:-/tmp}/tallyslate-sample.XXXXXX")
    cp "$root/examples/sample.tly" "$scratch/sample.tly"
    echo "The sample class is copied to $scratch/sample.tly"
    cd "$scratch"
    exec "$root/build/tallyslate" "$@" sample.tly
fi
exec "$root/build/tallyslate" "$@"
