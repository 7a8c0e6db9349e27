#!/bin/sh
# Builds TALLYSLATE in Release (build-bench, apart from the test build) and
# runs every benchmark of tests/bench: the grade computations, loading and
# saving a gradebook, scrolling the score columns, and the bytes the terminal
# is sent (compared with the spreadsheet sc when it is installed), scores
# brought in from CSV (beside Python's csv module reading the same file), and
# what the change journal costs a keystroke. Each
# benchmark's whole output is kept in build-bench/bench-results/; one table
# with the goal beside each figure is printed at the end.
#
# Usage: scripts/bench.sh        (JOBS=n to build with n jobs, default 6)
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-bench"
results="$build/bench-results"
jobs=${JOBS:-6}

"$root/scripts/setup-deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTALLY_TESTS=ON >/dev/null
cmake --build "$build" -j "$jobs"
mkdir -p "$results"

# The gradebook file is measured in a directory of the build tree, on the
# same disk as the sources.
disk="$build/bench-disk"
rm -rf "$disk"
mkdir -p "$disk"
fs=$(df -T "$disk" | awk 'NR == 2 { print $2 }')

sc_path=$(command -v sc || true)

run() { # name [arguments]: runs one benchmark, keeps and shows its output
    name=$1
    shift
    echo "== $name"
    if "$build/tests/$name" "$@" >"$results/$name.txt" 2>&1; then
        cat "$results/$name.txt"
    else
        cat "$results/$name.txt"
        echo "($name failed)"
    fi
}

for src in "$root"/tests/bench/*_bench.cpp; do
    name=$(basename "$src" .cpp)
    case $name in
    gradebook_file_bench) run "$name" "$disk" ;;
    sheet_bytes_bench) run "$name" ${sc_path:+"$sc_path"} ;;
    # Processor time: pinned to two processors of its own when taskset is
    # there (the machine may be shared), so that the medians hold still.
    screen_cpu_bench)
        pin=""
        command -v taskset >/dev/null && [ "$(nproc)" -ge 4 ] && pin="taskset -c 2,3"
        echo "== $name"
        if $pin "$build/tests/$name" "${sc_path:-}" >"$results/$name.txt" 2>&1; then
            cat "$results/$name.txt"
        else
            cat "$results/$name.txt"
            echo "($name failed)"
        fi ;;
    *) run "$name" ;;
    esac
done
rm -rf "$disk"

# The table. Each figure is taken from its benchmark's output; "n/a" when the
# benchmark did not print it.
r="$results"
row() { printf '| %-44s | %-26s | %-18s | %-34s |\n' "$1" "$2" "$3" "$4"; }
num() { [ -n "$1" ] && echo "$1" || echo "n/a"; }

echo
echo "Release build, $(nproc) processors, gradebook file on $fs ($disk)"
row "Figure" "TALLYSLATE" "sc" "goal"
row "---" "---" "---" "---"

# Terminal bytes: every action of the sheet byte bench, with sc's figure for
# the action of the same name when sc was measured.
if [ -f "$r/sheet_bytes_bench.txt" ]; then
    awk -v sc_installed="${sc_path:+yes}" '
        function trim(s) { sub(/^ +/, "", s); sub(/ +$/, "", s); return s }
        /^TALLYSLATE/ { part = "tally"; next }
        /^sc/ { part = "sc"; next }
        /^  action/ { next }
        /^  / && part != "" {
            line = $0
            # action, then median min max fewest ratio goal [MISSED]
            if (match(line, /  +[0-9-]+ +[0-9-]+ +[0-9-]+ +[0-9-]+ +[0-9.-]+ +[0-9-]+( +[A-Z]+)?$/) == 0) next
            action = trim(substr(line, 1, RSTART - 1))
            split(trim(substr(line, RSTART)), f, / +/)
            if (part == "tally") {
                order[++n] = action; median[action] = f[1]
                fewest[action] = f[4]; ratio[action] = f[5]
                goal[action] = (f[6] == "-") ? "within 10% of the fewest" : "at most " f[6] " B, within 10%"
                if (action ~ /^PgDn/) goal[action] = goal[action] ", fewer than sc"
                if (f[7] != "") goal[action] = goal[action] " (" f[7] ")"
            } else {
                sc[action] = f[1]
            }
        }
        END {
            # sc names two of its actions its own way.
            twin["digit into an empty score cell"] = "digit into a cell (edit line)"
            twin["\">\" (one score column)"] = "Right on the last column (scroll)"
            for (i = 1; i <= n; i++) {
                a = order[i]
                b = (a in sc) ? a : ((a in twin) ? twin[a] : a)
                s = (b in sc) ? sc[b] " B" : (sc_installed == "yes" ? "-" : "not installed")
                printf "| %-44s | %-26s | %-18s | %-34s |\n", a, median[a] " B (fewest " fewest[a] ", x" ratio[a] ")", s, goal[a]
            }
        }' "$r/sheet_bytes_bench.txt"
fi
# The screen's processor time, idle time, start-up and the text editor's
# bytes, each beside its goal.
if [ -f "$r/screen_cpu_bench.txt" ]; then
    f="$r/screen_cpu_bench.txt"
    us() { sed -n "s/^$1: *\([0-9.]*\) us.*/\1/p" "$f"; }
    msps() { sed -n "s/^$1: *\([0-9.]*\) ms\/s.*/\1/p" "$f"; }
    b() { sed -n "s/^$1: *\([0-9]*\) bytes.*/\1/p" "$f"; }
    start() { sed -n "s/^start-up to the first screen, $1, $2 students: *\([0-9.]*\) ms wall, \([0-9.]*\) ms cpu.*/\1 ms (cpu \2)/p" "$f"; }
    row "cpu per typed key in the sheet (median)" "$(num "$(us 'cpu per typed key in the sheet')") us" "" "<= 100 us"
    row "cpu per Down in the sheet (median)" "$(num "$(us 'cpu per Down in the sheet')") us" "$(num "$(us 'cpu per Down in sc')") us" "<= 100 us"
    row "cpu per score typed in the sheet (median)" "$(num "$(us 'cpu per score typed in the sheet')") us" "" "<= 100 us"
    row "cpu per typed key in the text editor" "$(num "$(us 'cpu per typed key in the text file editor')") us" "" "<= 100 us"
    row "idle cpu, sheet" "$(num "$(msps 'idle cpu, sheet')") ms/s" "" "< 0.1 ms/s"
    row "idle cpu, text file editor" "$(num "$(msps 'idle cpu, text file editor')") ms/s" "" "< 0.1 ms/s"
    row "text editor: a character typed mid-line" "$(num "$(b 'text file editor, a character typed mid-line')") B" "" "<= 25 B"
    row "text editor: a character deleted mid-line" "$(num "$(b 'text file editor, a character deleted mid-line')") B" "" "<= 25 B"
    row "start-up to the first screen, 10 students" "$(num "$(start TALLYSLATE 10)")" "$(num "$(start sc 10)")" "<= 5 ms, faster than sc"
    row "start-up to the first screen, 300 students" "$(num "$(start TALLYSLATE 300)")" "$(num "$(start sc 300)")" "<= 5 ms, faster than sc"
fi
if [ -f "$r/terminal_bytes_bench.txt" ]; then
    typed=$(sed -n 's/.*typed character in a text field: *\([0-9.]*\) average.*/\1/p' \
        "$r/terminal_bytes_bench.txt")
    row "typed character in a text field (toolkit)" "$(num "$typed") B" "" "at most 24 B"
fi

# The grade computations: the slowest method's fastest run, and the range of
# the medians.
if [ -f "$r/averaging_bench.txt" ]; then
    plain=$(grep -v 'averages changed' "$r/averaging_bench.txt")
    fastest=$(echo "$plain" | sed -n 's/.*(fastest \([0-9.]*\)).*/\1/p' | sort -n | tail -1)
    medians=$(echo "$plain" | sed -n 's/^  method.* \([0-9.]*\) us  (fastest.*/\1/p' |
        sort -n | sed -n '1p;$p' | paste -sd' ')
    recorded=$(sed -n 's/^  method.*averages changed.*(fastest \([0-9.]*\);.*/\1/p' \
        "$r/averaging_bench.txt" | sort -n | tail -1)
    drop=$(sed -n 's/^drop high and low *\([0-9.]*\) us.*/\1/p' "$r/averaging_bench.txt")
    row "averaging run, 300 x 24 cells (fastest)" "$(num "$fastest") us" "" "<= 20 us"
    row "the same, averages changed, recorded" "$(num "$recorded") us" "" "-"
    row "averaging run, median (lowest, highest)" "$(num "$medians") us" "" "-"
    row "drop high and low (median)" "$(num "$drop") us" "" "-"
fi
if [ -f "$r/grid_scroll_bench.txt" ]; then
    scroll=$(sed -n 's/.*: \([0-9.]*\) us median, fastest \([0-9.]*\).*/\1 (fastest \2)/p' \
        "$r/grid_scroll_bench.txt")
    row "\">\" one score column, store and refill" "$(num "$scroll") us" "" "-"
fi
if [ -f "$r/gradebook_file_bench.txt" ]; then
    load=$(sed -n 's/^disk .* load \([0-9]*\) us.*/\1/p' "$r/gradebook_file_bench.txt")
    save=$(sed -n 's/^disk .* save \([0-9]*\) us.*/\1/p' "$r/gradebook_file_bench.txt")
    mload=$(sed -n 's/^memory .* load \([0-9]*\) us.*/\1/p' "$r/gradebook_file_bench.txt")
    msave=$(sed -n 's/^memory .* save \([0-9]*\) us.*/\1/p' "$r/gradebook_file_bench.txt")
    fresh=$(sed -n 's/^disk .* since its last backup \([0-9]*\) us.*/\1/p' "$r/gradebook_file_bench.txt")
    first=$(sed -n 's/^disk .* first save after such a load.*: \([0-9]*\) us.*/\1/p' "$r/gradebook_file_bench.txt")
    row "load of a 300-student file on $fs (median)" "$(num "$load") us" "" "<= 500 us"
    row "the same, saved since its last backup" "$(num "$fresh") us" "" "<= 500 us"
    row "first save after it (old backup freed)" "$(num "$first") us" "" "-"
    row "save on $fs (median)" "$(num "$save") us" "" "the sync it needs, nothing else"
    row "load / save in memory (/dev/shm, median)" "$(num "$mload") / $(num "$msave") us" "" \
        "(the disk's share)"
fi
# The roster sorts on 300 students: the median and the fastest run.
if [ -f "$r/roster_bench.txt" ]; then
    for sort in "Rank by average" "Sort by score" "Alphabetize"; do
        fig=$(sed -n "s/^  $sort ([0-9]*) *\([0-9.]*\) *\([0-9.]*\)\$/\1 (fastest \2)/p" \
            "$r/roster_bench.txt")
        goal="<= 60 us"
        [ "$sort" = Alphabetize ] && goal="-"
        row "$sort, 300 students (median)" "$(num "$fig") us" "" "$goal"
    done
fi
# CSV export and roster import: the core alone, and the whole batch command.
if [ -f "$r/csv_bench.txt" ]; then
    for what in "export, the core" "roster read and added, the core"; do
        fig=$(sed -n "s/^  $what *\([0-9.]*\) us median (fastest \([0-9.]*\)).*/\1 (fastest \2)/p" \
            "$r/csv_bench.txt")
        row "CSV $what (median)" "$(num "$fig") us" "" "-"
    done
    for what in "--export-csv" "--import-roster"; do
        fig=$(sed -n "s/^  $what [^ ]* [^ ]* *\([0-9.]*\) ms wall (fastest \([0-9.]*\)), *\([0-9.]*\) ms processor/\1 wall, \3 processor/p" \
            "$r/csv_bench.txt")
        row "$what, 300 x 24, whole run (median)" "$(num "$fig") ms" "" "<= 3 ms"
    done
fi
if [ -f "$r/score_import_bench.txt" ]; then
    planned=$(sed -n 's/^read and planned: \([0-9.]*\) us median.*/\1/p' "$r/score_import_bench.txt")
    written=$(sed -n 's/^read, planned and written: \([0-9.]*\) us median.*/\1/p' \
        "$r/score_import_bench.txt")
    python=$(sed -n 's/^python3 csv reading the same: \([0-9.]*\) us median.*/\1/p' \
        "$r/score_import_bench.txt")
    row "scores from CSV, 300 x 3: read and planned" "$(num "$planned") us" \
        "python3 csv: $(num "$python") us" "-"
    row "scores from CSV, 300 x 3: and written" "$(num "$written") us" "" "-"
fi
if [ -f "$r/journal_bench.txt" ]; then
    jcpu=$(sed -n 's/^  program journal CPU: *\([-+0-9.]*%\).*/\1/p' "$r/journal_bench.txt")
    jon=$(sed -n '/in the program/,$ s/^  journal on  *\([0-9.]*\) us.*/\1/p' "$r/journal_bench.txt")
    joff=$(sed -n '/in the program/,$ s/^  journal off *\([0-9.]*\) us.*/\1/p' "$r/journal_bench.txt")
    jpairs=$(sed -n 's/^  each pair.s own gap: .*quartiles \([-+0-9.]*%\) \.\. \([-+0-9.]*%\),.*/\1 .. \2/p' \
        "$r/journal_bench.txt")
    jbytes=$(sed -n 's/^  journal bytes: *\([-+0-9]*\) B.*/\1/p' "$r/journal_bench.txt")
    jsize=$(sed -n 's/^journal after a column of 300 scores typed: *\([0-9]*\) bytes.*/\1/p' \
        "$r/journal_bench.txt")
    row "CPU per keystroke, journal on / off" "$(num "$jon") / $(num "$joff") us ($(num "$jcpu"))" "" \
        "within 5%"
    row "journal CPU, quartiles of the on/off pairs" "$(num "$jpairs")" "" "-"
    row "terminal bytes the journal adds" "$(num "$jbytes") B" "" "0 extra"
    row "journal after a column of 300 scores" "$(num "$jsize") bytes" "" "-"
fi
[ -n "$sc_path" ] || echo "sc: not installed (Debian package sc), no comparison"
