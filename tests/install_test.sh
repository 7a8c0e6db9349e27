#!/bin/sh
# cmake --install of a build tree into a scratch prefix puts the program in
# bin/ and the manual page in share/man/man1/; man -l shows the page with its
# sections, every option the page lists is in the program's --help and every
# short option of --help is on the page, and FILES names the program's files.
# Usage: install_test.sh BUILD_DIR
set -e
build=$1
prefix=$(mktemp -d /tmp/tallyslate-install.XXXXXX)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
status=0
fail() {
    echo "$1"
    status=1
}
[ -x "$prefix/bin/tallyslate" ] || fail "no $prefix/bin/tallyslate"
page="$prefix/share/man/man1/tallyslate.1"
[ -f "$page" ] || { echo "no $page"; exit 1; }
shown=$(MANWIDTH=100 man -l "$page" 2>&1) || fail "man -l failed: $shown"
for section in NAME SYNOPSIS DESCRIPTION OPTIONS KEYS ENVIRONMENT FILES "EXIT STATUS"; do
    printf '%s\n' "$shown" | grep -q "^$section" || fail "the page has no $section section"
done
help=$("$prefix/bin/tallyslate" --help)
# The options of the page: every "--word" it shows.
options=$(printf '%s\n' "$shown" | grep -o -- '--[a-z][a-z-]*' | sort -u)
[ -n "$options" ] || fail "no options found on the page"
for o in $options; do
    printf '%s\n' "$help" | grep -q -- "$o" || fail "--help does not list $o"
done
for o in -B -L TALLYSLATE_MEMORY_KB TALLYSLATE_LPT1 TALLYSLATE_LPT2; do
    printf '%s\n' "$shown" | grep -q -- "$o" || fail "the page does not list $o"
done
# Every short option of --help ("-h", "-B", ...) is on the page too.
short=$(printf '%s\n' "$help" | grep -o -- ' -[A-Za-z][,] \| -[A-Za-z] ' | tr -d ' ,' | sort -u)
[ -n "$short" ] || fail "no short options found in --help"
for o in $short; do
    printf '%s\n' "$shown" | grep -q -- "$o\b" || fail "the page does not list $o"
done
# The FILES section names every file the program keeps beside a class or
# beside itself.
files=$(printf '%s\n' "$shown" | sed -n '/^FILES/,/^EXIT STATUS/p')
for f in NAME.tly NAME.bkh NAME.TLN NAME.bkn NAME.TLJ NAME.tly.emergency TLY.PDF; do
    printf '%s\n' "$files" | grep -q -- "$f" || fail "FILES does not list $f"
done
"$prefix/bin/tallyslate" --version | grep -q "TALLYSLATE version" || fail "--version"
exit $status
