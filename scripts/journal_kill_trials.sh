#!/bin/sh
# Kills the program with SIGKILL at random moments of a scripted session of
# typing and commands, starts it again and answers "Recover unsaved
# changes?" with Yes, and checks that the class is what the screen showed
# before the kill (tests/e2e/harness/kill_trials.h). Builds the trial program
# in the test build (build-test, ASan and UBSan) and runs the trials in JOBS
# workers side by side, each on seeds of its own; prints each worker's
# figures and the sum.
#
# Usage: scripts/journal_kill_trials.sh [trials [first seed]]   (default 200 from 1; JOBS=4)
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-test"
trials=${1:-200}
first=${2:-1}
jobs=${JOBS:-4}

"$root/scripts/setup-deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
      -DCMAKE_CXX_COMPILER=clang++ -DTALLY_TESTS=ON -DTALLY_SANITIZE=ON >/dev/null
cmake --build "$build" --target journal_kill_trials
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

out=$(mktemp -d /tmp/journal_kill_trials.XXXXXX)
per=$(( (trials + jobs - 1) / jobs ))
seed=$first
left=$trials
n=0
while [ "$left" -gt 0 ]; do
    count=$per
    [ "$count" -gt "$left" ] && count=$left
    mkdir -p "$out/work$n"
    "$build/tests/journal_kill_trials" "$count" "$seed" "$out/work$n" >"$out/worker$n.txt" 2>&1 &
    seed=$((seed + count))
    left=$((left - count))
    n=$((n + 1))
done
status=0
wait || status=1
cat "$out"/worker*.txt
awk '/^trials / { t += $2; e += $5; f += $7; r += $12; c += $17 }
     END { printf "total: trials %d  recovered equal %d  failures %d  with changes to recover %d  killed in a cell %d\n", t, e, f, r, c }' \
    "$out"/worker*.txt
failures=$(awk '/^trials / { f += $7 } END { print f + 0 }' "$out"/worker*.txt)
done_trials=$(awk '/^trials / { t += $2 } END { print t + 0 }' "$out"/worker*.txt)
rm -rf "$out"
[ "$failures" -eq 0 ] && [ "$done_trials" -eq "$trials" ] && [ "$status" -eq 0 ]
