#!/bin/sh
# The layers of the source: only src/screen talks to ncurses and terminal
# bytes, and the core (data, computation, files, system, and the pure parts
# of the other folders) includes no screen or shell-screen header, so that it
# is tested without a terminal. Files named *_dialog, *_screen, *_view,
# *_commands, *_menu, *_cells, *_keys are the user interface of their folder.
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
status=0
for f in "$root"/src/*/*.cpp "$root"/src/*/*.h; do
    case "$f" in
    "$root"/src/screen/*) continue ;;
    esac
    if grep -qE '#include *<(ncurses|curses|ncursesw/|term\.h|panel|menu\.h|form\.h)' "$f"; then
        echo "talks to ncurses outside src/screen: $f"
        status=1
    fi
    case "$f" in
    "$root"/src/shell/*) continue ;;
    *_dialog.cpp|*_screen.cpp|*_view.cpp|*_commands.cpp|*_menu.cpp|*_cells.cpp|*_keys.cpp) continue ;;
    esac
    case "$f" in
    *.cpp)
        if grep -qE '#include *"screen/' "$f"; then
            echo "core code includes a screen header: $f"
            status=1
        fi ;;
    esac
done
exit $status
