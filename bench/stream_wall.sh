#!/bin/sh
# The whole `spme compute` command as a user runs it, each run a fresh
# process: N <= 30 (exact values, the eleven operators, CSV) on 1 and on 2
# threads against csv_writer (a program that only writes the same bytes),
# HDF5 of N <= 30 on 2 threads, and the peak memory of N <= 60 in every
# format (with --large, also N <= 100 as CSV: some 3 GB on disk). Medians of
# RUNS alternated runs.
#
# The N <= 30 runs are timed two ways, alternated: replacing the output of
# the run before (--force; csv_writer replaces its copy the same way), and
# writing a new file (the old output removed and the disks synced before the
# timed run, untimed). Replacing a file costs both programs alike the
# removal of the old one, which on an ext4 mounted with `discard` waits for
# the disk to discard its blocks (some 20 ms for 31 MB written a moment
# before).
# Usage: bench/stream_wall.sh BUILD_DIR [RUNS] [--large]   (BUILD_DIR: build/bench)
set -eu
build=$(cd "$1" && pwd)
runs=${2:-9}
large=${3:-}
scratch=$(mktemp -d "${TMPDIR:-/tmp}/spme-stream.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

python3 - "$build" "$scratch" "$runs" "$large" <<'PY'
import os, statistics, subprocess, sys, time
build, scratch, runs, large = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4] == "--large"
spme = os.path.join(build, "spme")
def run(args):
    """Wall seconds and peak resident MiB of one fresh process."""
    start = time.perf_counter()
    child = subprocess.Popen(args, stdout=subprocess.DEVNULL)
    _, status, usage = os.wait4(child.pid, 0)
    wall = time.perf_counter() - start
    if status != 0:
        sys.exit("failed: " + " ".join(args))
    return wall, usage.ru_maxrss / 1024
def compute(basis, threads, fmt="csv", extra=()):
    out = os.path.join(scratch, "out." + fmt)
    return run([spme, "compute", basis, "--threads", str(threads), "--format", fmt, "--output", out, "--force", *extra])
def floor(copy="copy.csv"):
    out = subprocess.run([os.path.join(build, "bench", "csv_writer"), os.path.join(scratch, "out.csv"),
                          os.path.join(scratch, copy)], check=True, capture_output=True, text=True).stdout
    return float(out)
def new_file(names, timed):
    """`timed()` writing files that do not exist yet, on synced disks."""
    for name in names:
        path = os.path.join(scratch, name)
        if os.path.exists(path):
            os.remove(path)
    os.sync()
    return timed()

one, two, floors, h5 = [], [], [], []
one_new, two_new, floors_new = [], [], []
for _ in range(runs):
    one.append(compute("N<=30", 1)[0])
    two.append(compute("N<=30", 2)[0])
    floors.append(floor())
    h5.append(compute("N<=30", 2, "hdf5")[0])
    one_new.append(new_file(["out.csv", "out.basis.csv"], lambda: compute("N<=30", 1))[0])
    two_new.append(new_file(["out.csv", "out.basis.csv"], lambda: compute("N<=30", 2))[0])
    floors_new.append(new_file(["new.csv"], lambda: floor("new.csv")))
size = os.path.getsize(os.path.join(scratch, "out.csv"))
for label, a, b, f in (("replacing", one, two, floors), ("new file", one_new, two_new, floors_new)):
    m1, m2, fl = (statistics.median(x) for x in (a, b, f))
    print("N<=30, exact, CSV (%.1f MB), %s: 1 thread %.0f ms, 2 threads %.0f ms, speed-up %.2f;"
          " csv_writer %.0f ms, 1 thread / csv_writer %.2f" % (size / 1e6, label, m1 * 1e3, m2 * 1e3, m1 / m2,
                                                              fl * 1e3, m1 / fl))
print("N<=30, exact, HDF5, 2 threads: %.0f ms" % (statistics.median(h5) * 1e3))
print("%-8s %-6s %10s %10s %10s" % ("basis", "format", "seconds", "peak MiB", "output MB"))
cases = [("N<=60", f) for f in ("csv", "json", "mtx", "hdf5")]
if large:
    cases.append(("N<=100", "csv"))
for basis, fmt in cases:
    wall, peak = compute(basis, 2, fmt)
    out = os.path.join(scratch, "out." + fmt)
    if os.path.isdir(out):
        size = sum(os.path.getsize(os.path.join(out, f)) for f in os.listdir(out))
    else:
        size = os.path.getsize(out)
    print("%-8s %-6s %10.2f %10.1f %10.1f" % (basis, fmt, wall, peak, size / 1e6))
    subprocess.run(["rm", "-rf", out], check=True)
PY
