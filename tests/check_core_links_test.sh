#!/bin/sh
# The link check of the core finds what it is for: the real core test program
# and library pass; a test program linked with the ui layer (and so with
# ncurses) and a library that calls a message box and ncurses fail, named.
#
# Usage: check_core_links_test.sh CORE_TESTS CORE_ARCHIVE SCREEN_ARCHIVE UI_ARCHIVE
#            PLANTED_TESTS PLANTED_ARCHIVE [CURSES_LIBRARY...]
set -u
check="$(cd "$(dirname "$0")" && pwd)/check_core_links.sh"
tests=$1
core=$2
screen=$3
ui=$4
planted_tests=$5
planted_core=$6
shift 6
failures=0

if ! out=$("$check" "$tests" "$core" "$screen" "$ui" "$@"); then
    echo "FAIL: the core as built fails the check:"
    printf '%s\n' "$out"
    failures=$((failures + 1))
fi

# expect_fault WHAT EXPECTED CHECK_ARGUMENTS...: the check fails with a line
# starting with EXPECTED.
expect_fault() {
    what=$1
    expected=$2
    shift 2
    out=$("$check" "$@")
    rc=$?
    if [ $rc -eq 0 ]; then
        echo "FAIL: $what passed the check"
        failures=$((failures + 1))
    elif ! printf '%s\n' "$out" | grep -q "^$expected"; then
        echo "FAIL: $what: expected a line '$expected...', got:"
        printf '%s\n' "$out"
        failures=$((failures + 1))
    fi
}

expect_fault "a test program linked with the ui layer" "$planted_tests: loads libncursesw" \
    "$planted_tests" "$core" "$screen" "$ui" "$@"
expect_fault "a test program holding the ui layer's code" \
    "$planted_tests: holds .*ShowMessage.* of the toolkit or the ui layer" \
    "$planted_tests" "$core" "$screen" "$ui" "$@"
expect_fault "a core library that shows a message" \
    "$planted_core: needs .*ShowMessage.*, which the toolkit or the ui layer defines" \
    "$tests" "$planted_core" "$screen" "$ui" "$@"
expect_fault "a core library that opens the screen" \
    "$planted_core: needs initscr, which ncurses defines" \
    "$tests" "$planted_core" "$screen" "$ui" "$@"

if [ $failures -ne 0 ]; then
    echo "$failures case(s) failed"
    exit 1
fi
echo "core link check: every planted fault found"
