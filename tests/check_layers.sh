#!/bin/sh
# The layers of the source, lowest first. A file in one folder may include
# headers of its own folder and of the folders below it, never above:
#
#   system core screen ui (files compute sheet notes print) shell
#
# The features in brackets stand side by side on one layer: each may include
# the layers below and its own folder, never another feature (features meet
# only through the list of commands and the Session, ui/session.h).
#
# Also: the core knows no screen (no src/core file includes a header of
# src/screen or src/ui, whatever the order above); only src/screen talks to
# ncurses and terminal bytes; only src/system and src/screen include
# operating-system headers; the toolkit's internal headers
# (screen/*_internal.h) stay inside src/screen.
#
# Usage: check_layers.sh [ROOT]   (ROOT holds src/; default: this checkout)
# Prints one line per fault, "file:line: what", and exits 1 when there is any.
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
layers="system core screen ui files compute sheet notes print shell"
features="files compute sheet notes print"
last_feature=$(echo $features | awk '{ print $NF }')

is_feature() {
    for feature in $features; do
        [ "$feature" = "$1" ] && return 0
    done
    return 1
}

rank() {
    i=0
    for l in $layers; do
        if [ "$l" = "$1" ]; then
            echo $i
            return
        fi
        # The features share one rank: the one after the last of them.
        if is_feature "$l"; then
            if is_feature "$1"; then
                echo $i
                return
            fi
            [ "$l" = "$last_feature" ] && i=$((i + 1))
        else
            i=$((i + 1))
        fi
    done
    echo -1
}

status=0
for dir in "$root"/src/*/; do
    layer=$(basename "$dir")
    own=$(rank "$layer")
    if [ "$own" -lt 0 ]; then
        echo "src/$layer: a folder that is not a layer (known: $layers)"
        status=1
        continue
    fi
    for f in "$dir"*.cpp "$dir"*.h; do
        [ -e "$f" ] || continue
        rel=${f#"$root"/}
        # Project includes: "folder/name.h".
        out=$(grep -n '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[a-z_]*/' "$f" |
            sed 's/^\([0-9]*\):[^"]*"\([a-z_]*\)\/\([^"]*\)".*/\1 \2 \3/')
        if [ -n "$out" ]; then
            while read -r line target header; do
                r=$(rank "$target")
                if [ "$r" -lt 0 ]; then
                    echo "$rel:$line: includes $target/$header, which is in no layer"
                    status=1
                elif [ "$r" -gt "$own" ]; then
                    echo "$rel:$line: $layer may not include $target/$header ($target is above $layer)"
                    status=1
                elif [ "$target" != "$layer" ] && is_feature "$layer" && is_feature "$target"; then
                    echo "$rel:$line: features meet only through the commands and the Session: $layer may not include $target/$header"
                    status=1
                fi
                case "$layer:$target" in
                core:screen | core:ui)
                    echo "$rel:$line: core knows no screen: it may not include $target/$header"
                    status=1 ;;
                esac
                case "$header" in
                *_internal.h)
                    if [ "$layer" != "$target" ]; then
                        echo "$rel:$line: $target/$header is internal to $target"
                        status=1
                    fi ;;
                esac
            done <<LIST
$out
LIST
        fi
        case "$layer" in
        screen) ;;
        *)
            grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*<(ncurses|curses|ncursesw/|term\.h|panel\.h|menu\.h|form\.h|vterm)' "$f" |
                while IFS=: read -r line rest; do
                    echo "$rel:$line: talks to ncurses outside src/screen"
                done | grep . && status=1 ;;
        esac
        case "$layer" in
        system | screen) ;;
        *)
            grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*<(unistd\.h|fcntl\.h|sys/|termios\.h|signal\.h|csignal|dirent\.h|pwd\.h|grp\.h|poll\.h|spawn\.h|dlfcn\.h|pthread\.h)' "$f" |
                while IFS=: read -r line rest; do
                    echo "$rel:$line: talks to the operating system outside src/system and src/screen"
                done | grep . && status=1 ;;
        esac
    done
done
exit $status
