#!/bin/sh
# The layer check finds what it is for: on a scratch copy of the source, each
# planted fault makes it fail and name the file and line; the copy as it is
# passes.
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
check="$root/tests/check_layers.sh"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0

fresh_copy() {
    rm -rf "$scratch/src"
    cp -R "$root/src" "$scratch/src"
}

# expect_fault FILE TEXT EXPECTED: appends TEXT to FILE (relative to src/)
# and expects the check to fail with a line starting with EXPECTED.
expect_fault() {
    fresh_copy
    printf '%s\n' "$2" >>"$scratch/src/$1"
    line=$(wc -l <"$scratch/src/$1" | tr -d ' ')
    out=$("$check" "$scratch")
    rc=$?
    if [ $rc -eq 0 ]; then
        echo "FAIL: '$2' in src/$1 passed the check"
        failures=$((failures + 1))
    elif ! printf '%s\n' "$out" | grep -q "^src/$1:$line: $3"; then
        echo "FAIL: '$2' in src/$1: expected 'src/$1:$line: $3', got:"
        printf '%s\n' "$out"
        failures=$((failures + 1))
    fi
}

fresh_copy
if ! out=$("$check" "$scratch"); then
    echo "FAIL: the unchanged copy fails the check:"
    printf '%s\n' "$out"
    failures=$((failures + 1))
fi

expect_fault core/student_table.cpp '#include "shell/menu_bar.h"' "core may not include shell/menu_bar.h"
expect_fault core/line_file.cpp '#include "sheet/grid_view.h"' "core may not include sheet/grid_view.h"
expect_fault core/averaging.cpp '#include "screen/display.h"' "core knows no screen: it may not include screen/display.h"
expect_fault core/gradebook_file.cpp '#include "ui/messages.h"' "core knows no screen: it may not include ui/messages.h"
expect_fault core/note_file.h '#include "ui/report_view.h"' "core may not include ui/report_view.h"
expect_fault ui/messages.cpp '#include "files/file_dialogs.h"' "ui may not include files/file_dialogs.h"
expect_fault screen/layout.cpp '#include "files/file_dialogs.h"' "screen may not include files/file_dialogs.h"
expect_fault screen/window.cpp '#include "ui/messages.h"' "screen may not include ui/messages.h"
expect_fault sheet/grid_view.cpp '#include "screen/toolkit_internal.h"' "screen/toolkit_internal.h is internal"
expect_fault core/averaging.cpp '#include <ncurses.h>' "talks to ncurses"
expect_fault core/gradebook_file.cpp '#include <unistd.h>' "talks to the operating system"
expect_fault core/class_record.h '#include "nowhere/thing.h"' "includes nowhere/thing.h, which is in no layer"
expect_fault notes/note_dialogs.cpp '#include "sheet/grid_view.h"' "features meet only through the commands and the Session: notes may not include sheet/grid_view.h"
expect_fault sheet/student_data_box.cpp '#include "compute/grade_commands.h"' "features meet only through the commands and the Session: sheet may not include compute/grade_commands.h"
expect_fault files/file_commands.cpp '#include "print/reports.h"' "features meet only through the commands and the Session: files may not include print/reports.h"
expect_fault print/reports.cpp '#include "shell/startup.h"' "print may not include shell/startup.h"

if [ $failures -ne 0 ]; then
    echo "$failures case(s) failed"
    exit 1
fi
echo "layer check: every planted fault found"
