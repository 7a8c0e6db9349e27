#!/bin/sh
# The check of mutable globals finds what it is for: the libraries together
# with a library of planted objects (tests/check_globals_planted.cpp, built
# with the same flags) fail it with exactly the planted mutable objects, each
# named with its file and line, and none of the planted constants; an
# allowlist line for a planted object lets it pass; an allowlist line that
# matches nothing, and one out of order, are reported.
#
# Usage: check_globals_test.sh ROOT PLANTED_LIBRARY LIBRARY...
set -u
root=$1
planted=$2
shift 2
check="$root/tests/check_globals.py"
allow="$root/tests/globals_allowlist.txt"
source=tests/check_globals_planted.cpp
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0

fail() {
    echo "FAIL: $1"
    failures=$((failures + 1))
}

line_of() {
    grep -n "$1" "$root/$source" | head -1 | cut -d: -f1
}


# The libraries and the planted objects, with the project's allowlist.
python3 "$check" --root "$root" --allow "$allow" "$planted" "$@" >"$scratch/out" 2>&1
rc=$?
{
    echo "$source:$(line_of 'planted: namespace scope'): planted"
    echo "$source:$(line_of 'planted: function static'): next_ticket()::ticket"
    echo "$source:$(line_of 'planted: guarded static'): planted_list()::list"
} >"$scratch/expected"
[ $rc -eq 1 ] || fail "the planted objects passed the check (status $rc)"
if ! diff "$scratch/expected" "$scratch/out" >"$scratch/diff"; then
    fail "expected exactly the planted mutable objects:"
    cat "$scratch/diff"
fi
grep -q kPlanted "$scratch/out" && fail "a planted constant was reported"

# Allowed by name, the namespace-scope one is no longer reported.
cp "$allow" "$scratch/allow"
echo "$source planted  # planted for this test" >>"$scratch/allow"
python3 "$check" --root "$root" --allow "$scratch/allow" "$planted" "$@" >"$scratch/out" 2>&1
grep -q ': planted$' "$scratch/out" && fail "an allowed object was reported"
grep -q 'next_ticket()::ticket$' "$scratch/out" || fail "allowing one object hid another"

# An allowlist line that matches nothing any more.
cp "$allow" "$scratch/allow"
echo "$source gone_long_ago  # planted for this test" >>"$scratch/allow"
n=$(wc -l <"$scratch/allow" | tr -d ' ')
python3 "$check" --root "$root" --allow "$scratch/allow" "$@" >"$scratch/out" 2>&1
[ $? -eq 1 ] || fail "a stale allowlist line passed"
grep -q ":$n: $source gone_long_ago: allowed, but no such object" "$scratch/out" ||
    { fail "the stale allowlist line $n was not named:"; cat "$scratch/out"; }

# Lines out of order, and a line without its reason.
{ echo "$source zzz  # planted for this test"; cat "$allow"; } >"$scratch/allow"
python3 "$check" --root "$root" --allow "$scratch/allow" "$planted" "$@" >"$scratch/out" 2>&1
grep -q "out of order" "$scratch/out" || fail "an allowlist out of order was not reported"
{ cat "$allow"; echo "$source planted"; } >"$scratch/allow"
python3 "$check" --root "$root" --allow "$scratch/allow" "$planted" "$@" >"$scratch/out" 2>&1
grep -q "no reason given" "$scratch/out" || fail "an allowlist line without a reason was taken"

if [ $failures -ne 0 ]; then
    echo "$failures case(s) failed"
    exit 1
fi
echo "globals check: every planted object found, the constants left out"
