#!/bin/sh
# The core knows no screen, as linked: its test program loads no ncurses,
# terminfo or terminal-emulator library and holds none of the toolkit's or
# the ui layer's code, and the core library calls nothing that the toolkit
# (tally_screen), the ui layer (tally_ui) or ncurses define.
#
# Usage: check_core_links.sh CORE_TESTS CORE_ARCHIVE SCREEN_ARCHIVE UI_ARCHIVE [CURSES_LIBRARY...]
# Prints one line per fault and exits 1 when there is any.
set -u
if [ $# -lt 4 ]; then
    echo "usage: $0 CORE_TESTS CORE_ARCHIVE SCREEN_ARCHIVE UI_ARCHIVE [CURSES_LIBRARY...]" >&2
    exit 2
fi
tests=$1
core=$2
screen=$3
ui=$4
shift 4
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
status=0

# name type [value size]: the symbols of nm's portable form, without the
# member headers of an archive.
symbols() {
    nm -P "$@" 2>/dev/null | awk 'NF >= 2 && length($2) == 1 { print $1, $2 }'
}

# The shared libraries the test program loads.
ldd "$tests" >"$scratch/ldd" 2>&1 || {
    echo "$tests: ldd failed:"
    cat "$scratch/ldd"
    exit 1
}
while read -r lib rest; do
    case "$lib" in
    *ncurses* | *tinfo* | *vterm* | libpanel* | libform* | libmenu*)
        echo "$tests: loads $lib"
        status=1 ;;
    esac
done <"$scratch/ldd"

# What the toolkit and the ui layer define (strong symbols only: inline and
# template code is defined weakly wherever it is used).
symbols "$screen" "$ui" | awk '$2 ~ /^[TDBR]$/ { print $1 }' | sort -u >"$scratch/screen_defined"
# What a shared library defines (versions taken off). A linker script
# ("INPUT(libncursesw.so.6 -ltinfo)") stands for the libraries it names.
library_symbols() {
    if nm -D --defined-only "$1" >/dev/null 2>&1; then
        nm -D --defined-only "$1" | awk '{ sub(/@.*/, "", $NF); print $NF }'
        return
    fi
    dir=$(dirname "$1")
    for part in $(sed -n 's/.*INPUT(\(.*\)).*/\1/p' "$1"); do
        case "$part" in
        -l*) named="$dir/lib${part#-l}.so" ;;
        /*) named=$part ;;
        *) named="$dir/$part" ;;
        esac
        [ -e "$named" ] && [ "$named" != "$1" ] && library_symbols "$named"
    done
}

# What ncurses defines.
: >"$scratch/curses_defined"
for lib in "$@"; do
    library_symbols "$lib" >>"$scratch/curses_defined"
done
sort -u -o "$scratch/curses_defined" "$scratch/curses_defined"

# What the core library calls from outside.
symbols "$core" | awk '$2 == "U" { print $1 }' | sort -u >"$scratch/core_needs"
comm -12 "$scratch/core_needs" "$scratch/screen_defined" | while read -r s; do
    echo "$core: needs $s, which the toolkit or the ui layer defines"
done | grep . && status=1
comm -12 "$scratch/core_needs" "$scratch/curses_defined" | while read -r s; do
    echo "$core: needs $s, which ncurses defines"
done | grep . && status=1

# The code the test program holds.
symbols "$tests" | awk '$2 ~ /^[TDBR]$/ { print $1 }' | sort -u >"$scratch/tests_defined"
comm -12 "$scratch/tests_defined" "$scratch/screen_defined" | while read -r s; do
    echo "$tests: holds $s of the toolkit or the ui layer"
done | grep . && status=1

exit $status
