#!/bin/sh
# Builds TALLYSLATE (installing what is missing when run as root) and runs it.
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup-deps.sh"
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root/build" --target tallyslate
exec "$root/build/tallyslate" "$@"
