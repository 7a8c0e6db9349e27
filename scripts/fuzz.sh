#!/bin/sh
# Runs every fuzz target for a given time on all cores, with every library
# instrumented for coverage, in a build directory of its own (build-fuzz).
#   scripts/fuzz.sh [SECONDS_PER_TARGET] [TARGET...]
# JOBS (default: the number of cores) sets how many processes fuzz at once.
# New inputs found go to build-fuzz/corpus/<target>; the committed seeds in
# tests/fuzz/corpus are only read. Each target's last statistics line (edges,
# features, corpus size, executions) is printed at its end.
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
[ $# -gt 0 ] && shift
jobs=${JOBS:-$(nproc)}
build="$root/build-fuzz"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_CXX_COMPILER=clang++ -DTALLY_TESTS=ON -DTALLY_SANITIZE=ON -DTALLY_FUZZ=ON >/dev/null
targets="$*"
if [ -z "$targets" ]; then
    for src in "$root"/tests/fuzz/*_fuzz.cpp; do
        targets="$targets $(basename "$src" .cpp)"
    done
fi
cmake --build "$build" --target $targets
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
for t in $targets; do
    mkdir -p "$build/corpus/$t" "$build/artifacts/$t"
    echo "== $t: $seconds s on $jobs processes"
    "$build/tests/$t" -fork="$jobs" -max_total_time="$seconds" -max_len=4096 \
        -artifact_prefix="$build/artifacts/$t/" \
        "$build/corpus/$t" "$root/tests/fuzz/corpus/$t" >"$build/$t.log" 2>&1 || {
        tail -40 "$build/$t.log"
        echo "== $t FAILED (log: $build/$t.log)"
        exit 1
    }
    grep -E '^#[0-9]+' "$build/$t.log" | tail -1
done
