#!/usr/bin/env python3
"""The CSV that --export-csv writes, read by Python's csv module the way a
spreadsheet reads it: the cells must be the expected ones.

Usage: check_export_csv.py TALLYSLATE FIXTURES EXAMPLES
"""
import csv
import io
import os
import shutil
import subprocess
import sys
import tempfile

binary, fixtures, examples = sys.argv[1:4]
failures = []


def check(what, got, want):
    if got != want:
        failures.append(f"{what}: got {got!r}, want {want!r}")


def export(directory, *args):
    run = subprocess.run([binary, "--export-csv", *args], cwd=directory,
                         stdin=subprocess.DEVNULL, capture_output=True)
    check(f"status of --export-csv {' '.join(args)}", run.returncode, 0)
    check(f"standard error of --export-csv {' '.join(args)}", run.stderr, b"")
    text = run.stdout.decode("utf-8")  # must be UTF-8
    check("line ends", "\r" in text, False)
    return list(csv.reader(io.StringIO(text, newline=""), strict=True))


def student_line(name, sid, section, average, scores):
    head = f"{average:>6} {'':3}{name:<26}{sid:<26}{section:<3}{'0':<5}"
    cells = "".join(f"{s:>6} " for s in scores) + " " * 7 * (24 - len(scores))
    return head.encode("cp437") + cells.encode("cp437")


def gradebook(students, titles):
    out = [b"#TLY data file: DO NOT EDIT", b"#Version number", b"200", b"#Total students",
           str(len(students)).encode(), b"#Average type and total points", b"0  100.000000",
           b"#Letter grade information", b"0", b"4.250000  \t4.000000  \t3.750000",
           b"3.250000  \t3.000000  \t2.750000", b"2.250000  \t2.000000  \t1.750000",
           b"1.250000  \t0.750000  \t0.250000", b"0.000000  ",
           b"#Default mode and field access level", b"1  2", b"#Score information"]
    for k in range(24):
        title, kind, points, weight = titles[k] if k < len(titles) else (" ", "Num", 100, 1)
        out.append(b"%12.12s %8.8s %3.3s %d %f %f" % (title.encode("cp437"), b" ",
                                                      kind.encode(), 1, weight, points))
    out.append(b"#Student records")
    out += [student_line(*s) for s in students]
    return b"\r\n".join(out) + b"\r\n"


with tempfile.TemporaryDirectory() as tmp:
    # A class with the hard cases: commas, quotes, accents, box characters,
    # a dropped score, an excused one, an empty title.
    students = [
        ("O'Neil, \"Bo\"", "A,1", "01", " 87.50", ["    85", "  L=62", "     X"]),
        ("José Müller, Ñandú", "\"q\"", "│", "   err", ["   100", "    70", "    90"]),
        ("┌─┐ Box └─┘", "", "", "", ["", "   B+ ", ""]),
    ]
    titles = [("Quiz, one", "Num", 100, 1), ("", "Let", 100, 2), ("Lab", "Num", 25, 0.5)]
    with open(os.path.join(tmp, "hard.tly"), "wb") as f:
        f.write(gradebook(students, titles))
    rows = export(tmp, "--with-points", "hard.tly")
    check("header", rows[0], ["Name", "ID", "Section", "Average", "Grade", "Quiz, one",
                              "Score 2", "Lab"])
    check("points row", rows[1], ["Points and weight", "", "", "points 100", "",
                                  "points 100; weight 1", "points 4; weight 2",
                                  "points 25; weight 0.5"])
    check("row 1", rows[2], ["O'Neil, \"Bo\"", "A,1", "01", "87.50", "", "85", "L=62", "X"])
    check("row 2", rows[3], ["José Müller, Ñandú", "\"q\"", "│", "err", "", "100", "70", "90"])
    check("row 3", rows[4], ["┌─┐ Box └─┘", "", "", "", "", "", "B+", ""])
    check("row count", len(rows), 5)
    stripped = export(tmp, "--strip-marks", "hard.tly")
    check("stripped drop mark", stripped[1][6], "62")
    check("stripped, others kept", stripped[1][7], "X")

    # The written file is the same CSV as standard output.
    export(tmp, "hard.tly", "hard.csv")
    with open(os.path.join(tmp, "hard.csv"), newline="", encoding="utf-8") as f:
        check("OUT.csv", list(csv.reader(f, strict=True)),
              export(tmp, "hard.tly"))

    # A committed fixture class.
    shutil.copy(os.path.join(fixtures, "sheet_class.tly"), tmp)
    rows = export(tmp, "sheet_class.tly")
    check("fixture header", rows[0][:7], ["Name", "ID", "Section", "Average", "Grade",
                                          "Test 1", "Test 2"])
    check("fixture first student", rows[1][:8],
          ["Adams, Ann", "100-200", "01", "87.5", "B+", "90", "78", "65.5"])
    check("fixture rows", len(rows), 6)
    check("fixture cells per row", {len(r) for r in rows}, {len(rows[0])})

    # The sample class: 25 students, 12 score columns.
    shutil.copy(os.path.join(examples, "sample.tly"), tmp)
    rows = export(tmp, "sample.tly")
    check("sample rows", len(rows), 26)
    check("sample columns", len(rows[0]), 17)

if failures:
    print("\n".join(failures))
    sys.exit(1)
print("the exported CSV reads as expected")
