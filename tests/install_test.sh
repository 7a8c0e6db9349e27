#!/bin/sh
# cmake --install of a build tree into a scratch prefix puts the program in
# bin/ and the manual page in share/man/man1/; man -l shows the page with its
# sections, and every option the page lists is in the program's --help.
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
"$prefix/bin/tallyslate" --version | grep -q "TALLYSLATE version" || fail "--version"
exit $status
