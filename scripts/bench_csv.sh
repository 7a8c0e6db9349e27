#!/bin/sh
# Times the batch export and import of a class of 300 students (24 score
# columns) beside Python's csv module doing the same reading and writing.
# Each figure is the mean wall time of one whole run over RUNS runs
# (default 50), process start included; Python's figures are also given for
# the csv work alone, inside one process. Not a test: the figures are printed.
# Usage: scripts/bench_csv.sh [RUNS]
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-50}
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root/build" --target tallyslate >/dev/null
work=$(mktemp -d /tmp/tallyslate-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT
exec python3 - "$root/build/tallyslate" "$work" "$runs" <<'PY'
import csv, io, os, subprocess, sys, time
binary, work, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])

# A 300-student class with 24 numeric columns, and a roster of 300 students.
head = [b"#TLY data file: DO NOT EDIT", b"#Version number", b"200", b"#Total students", b"300",
        b"#Average type and total points", b"0  100.000000", b"#Letter grade information", b"0",
        b"4.250000  \t4.000000  \t3.750000", b"3.250000  \t3.000000  \t2.750000",
        b"2.250000  \t2.000000  \t1.750000", b"1.250000  \t0.750000  \t0.250000", b"0.000000  ",
        b"#Default mode and field access level", b"1  2", b"#Score information"]
for k in range(24):
    head.append(b"%12.12s %8.8s %3.3s %d %f %f" % (b"Test %d" % (k + 1), b" ", b"Num", 1, 1.0, 100.0))
head.append(b"#Student records")
for i in range(300):
    name = "Müller-%03d, Zoë" % i
    line = ("%-7s%-3s%-26s%-26s%-3s%-5s" % (" 81.25", "B", name, "ID%06d" % i, "01", "0")).encode("cp437")
    line += b"".join(b"%6d " % ((i * 7 + k * 13) % 101) for k in range(24))
    head.append(line)
with open(os.path.join(work, "class300.tly"), "wb") as f:
    f.write(b"\r\n".join(head) + b"\r\n")
with open(os.path.join(work, "roster300.csv"), "w", newline="", encoding="utf-8") as f:
    w = csv.writer(f, lineterminator="\n")
    w.writerow(["Last Name", "First Name", "ID", "Section"])
    for i in range(300):
        w.writerow(["Núñez-%03d" % i, "Zoë \"Z\"", "R%06d" % i, "%02d" % (i % 4)])

def mean_run(args, prepare=None):
    total = 0.0
    for _ in range(runs):
        if prepare: prepare()
        t = time.perf_counter()
        r = subprocess.run(args, cwd=work, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        total += time.perf_counter() - t
        if r.returncode != 0:
            sys.exit("failed: %s: %s" % (" ".join(args), r.stderr.decode()))
    return total / runs * 1000

def remove_new():
    for n in ("new.tly", "new.TLN"):
        p = os.path.join(work, n)
        if os.path.exists(p): os.remove(p)

py_export = r'''
import csv, sys
rows = []
with open("class300.tly", "rb") as f:
    lines = [l.rstrip(b"\r\n") for l in f if not l.startswith(b"#")]
for l in lines[-300:]:
    t = l.decode("cp437")
    rows.append([t[10:35].strip(), t[36:61].strip(), t[62:64].strip(), t[0:6].strip(), t[7:9].strip()]
                + [t[70 + 7 * k:76 + 7 * k].strip() for k in range(24)])
with open("py.csv", "w", newline="", encoding="utf-8") as f:
    w = csv.writer(f, lineterminator="\n")
    w.writerow(["Name", "ID", "Section", "Average", "Grade"] + ["Test %d" % (k + 1) for k in range(24)])
    w.writerows(rows)
'''
py_import = r'''
import csv
with open("roster300.csv", newline="", encoding="utf-8") as f:
    r = csv.reader(f, strict=True)
    header = next(r)
    students = []
    for row in r:
        name = (row[0] + ", " + row[1]).encode("cp437")
        students.append(b"%-7s%-3s%-26s%-26s%-3s%-5s" % (b"", b"", name, row[2].encode("cp437"), row[3].encode(), b"0") + b" " * 168)
with open("py.tly", "wb") as f:
    f.write(b"\r\n".join(students) + b"\r\n")
'''
results = [
    ("tallyslate --export-csv (300 students, 24 columns)", mean_run([binary, "--export-csv", "class300.tly", "out.csv"])),
    ("python3 csv.writer, same rows from the same file", mean_run([sys.executable, "-c", py_export])),
    ("tallyslate --import-roster (300 students, new class)", mean_run([binary, "--import-roster", "roster300.csv", "new.tly"], remove_new)),
    ("python3 csv.reader, same roster into student lines", mean_run([sys.executable, "-c", py_import])),
    ("python3 startup alone", mean_run([sys.executable, "-c", "pass"])),
    ("tallyslate --version (startup alone)", mean_run([binary, "--version"])),
]
# The csv work alone inside Python.
os.chdir(work)
for label, code in (("python csv export work, in process", py_export), ("python csv import work, in process", py_import)):
    compiled = compile(code, label, "exec")
    t = time.perf_counter()
    for _ in range(runs): exec(compiled, {})
    results.append((label, (time.perf_counter() - t) / runs * 1000))
for label, ms in results:
    print("%-56s %8.2f ms" % (label, ms))
PY
