#!/bin/sh
# The program carries no test seam. Every function and object the seam's
# objects define (read with nm) must be missing from the program and present
# in each test program that links the seam, so that the check cannot pass by
# finding nothing. A seam is the failing disk (tests/support/disk_faults.cpp:
# the fault points it replaces in the program, sys_fault_*,
# system/disk_faults.h, are left out) or what only the tests call inside a
# folder (src/<folder>/inspection.cpp, tests/support/core_inspection.cpp).
#
# Usage: check_test_seams.sh "SEAM_OBJECT[;SEAM_OBJECT...]" PROGRAM TEST_PROGRAM...
set -u
if [ $# -lt 3 ]; then
    echo "usage: $0 SEAM_OBJECTS PROGRAM TEST_PROGRAM..."
    exit 2
fi
objects=$1
program=$2
shift 2
test_programs=$*
status=0

symbols() { # FILE...: the demangled names of what they define
    nm --defined-only -C "$@" | sed -n 's/^[0-9a-f]* [TtDdBbRr] //p' | sort -u
}

old_ifs=$IFS
IFS=';'
set -- $objects
IFS=$old_ifs
# The seam's own names: not what the compiler and the sanitizers add.
seam=$(symbols "$@" | grep -v -e '^_' -e '^\.' -e '^DW\.ref' -e '^sys_fault_' \
    -e '^GCC_except_table' -e '^typeinfo' -e '^vtable' -e '^asan\.' -e '^sancov\.' -e '\.module_[cd]tor')
if [ -z "$seam" ]; then
    echo "the seam's objects define nothing: $objects"
    exit 1
fi
in_program=$(symbols "$program")
printf '%s\n' "$seam" | while IFS= read -r name; do
    if printf '%s\n' "$in_program" | grep -qxF "$name"; then
        echo "$program: has the test seam's $name"
        exit 1
    fi
done || status=1
for test_program in $test_programs; do
    in_tests=$(symbols "$test_program")
    printf '%s\n' "$seam" | while IFS= read -r name; do
        if ! printf '%s\n' "$in_tests" | grep -qxF "$name"; then
            echo "$test_program: lacks the test seam's $name (is the check reading the right names?)"
            exit 1
        fi
    done || status=1
done
[ $status -eq 0 ] && echo "no test seam in the program:" $(printf '%s\n' "$seam" | tr '\n' ' ')
exit $status
