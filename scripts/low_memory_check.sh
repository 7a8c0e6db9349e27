#!/bin/sh
# Runs the program, built without sanitizers (which cannot run under an
# address-space limit), under a low address-space limit against files far
# larger than that limit: a roster of gigabytes is refused unread with its
# one line (status 1), never an abort. Builds in build-lowmem.
#   scripts/low_memory_check.sh [LIMIT_KB]   (default 1048576: 1 GB)
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
limit=${1:-1048576}
build="$root/build-lowmem"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_CXX_COMPILER=clang++ -DTALLY_TESTS=OFF >/dev/null
cmake --build "$build" --target tallyslate >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'Name\nAdams, Ann\n' >"$work/huge.csv"
truncate -s 3G "$work/huge.csv"
status=0
out=$(cd "$work" && ulimit -v "$limit" && "$build/tallyslate" --import-roster huge.csv class.tly 2>&1) ||
    status=$?
echo "3 GB roster under a ${limit} KB address limit: status $status: $out"
if [ "$status" -ne 1 ] || [ "$out" != "tallyslate: huge.csv: larger than 64 MB: not a roster; nothing added" ]; then
    echo "FAILED"
    exit 1
fi
echo "ok"
