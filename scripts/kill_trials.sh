#!/bin/sh
# Kill trials of saves in a folder that takes no new file: a child process
# saves two classes in turn over one gradebook and is killed with SIGKILL at
# a random moment, TRIALS times (200 unless given); after each kill the
# gradebook must load as one of the two classes. Prints the figures.
# Usage: scripts/kill_trials.sh [TRIALS]  (after scripts/test.sh has built
# build-test).
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
program="$root/build-test/tests/core_tests"
if [ ! -x "$program" ]; then
    echo "kill_trials: build the tests first (scripts/test.sh)" >&2
    exit 2
fi
TALLY_KILL_TRIALS="${1:-200}" ASAN_OPTIONS=detect_leaks=0 \
    "$program" --gtest_filter='InPlaceKillTrials.*'
