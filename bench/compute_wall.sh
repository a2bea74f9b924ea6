#!/bin/sh
# spme compute on oscillator bases N <= 6, 12, 20, 30 (m > 0, all eleven
# operators, CSV): per basis the elements written, the median time to
# compute them on 1 and on 2 threads, the median time to write the CSV on
# 1 and on 2 threads against csv_writer (a program that only writes the same
# bytes, alternated with it), and the peak memory. Each run is a fresh
# process (bench/compute_bench.cpp).
# Usage: bench/compute_wall.sh BUILD_DIR [RUNS]   (BUILD_DIR: build/bench)
set -eu
build=$(cd "$1" && pwd)
runs=${2:-11}
scratch=$(mktemp -d "${TMPDIR:-/tmp}/spme-compute.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

python3 - "$build/bench" "$scratch" "$runs" <<'PY'
import os, statistics, subprocess, sys
bench, scratch, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
def compute(k, threads):
    out = subprocess.run([os.path.join(bench, "compute_bench"), str(k), str(threads),
                          os.path.join(scratch, "elements.csv")], check=True, capture_output=True, text=True).stdout
    f = out.split()
    return dict(orbits=int(f[1]), elements=int(f[2]), compute=float(f[3]), write=float(f[4]),
                bytes=int(f[5]), rss=int(f[6]))
def floor():
    out = subprocess.run([os.path.join(bench, "csv_writer"), os.path.join(scratch, "elements.csv"),
                          os.path.join(scratch, "copy.csv")], check=True, capture_output=True, text=True).stdout
    return float(out)
print("%4s %6s %9s %6s %9s %9s %5s %9s %9s %9s %6s %6s %8s %8s" % (
    "N<=", "orbits", "elements", "MB", "1 thr ms", "2 thr ms", "1/2", "write ms", "write 2 t", "floor ms",
    "ratio", "ratio2", "ns/elem", "peak MiB"))
for k in (6, 12, 20, 30):
    one, two, writes, writes2, floors, rss = [], [], [], [], [], 0
    for _ in range(runs):
        a = compute(k, 1)  # computes and writes on one thread
        b = compute(k, 2)
        one.append(a["compute"]); two.append(b["compute"])
        writes.append(a["write"]); writes2.append(b["write"])
        floors.append(floor())
        rss = max(rss, a["rss"], b["rss"])
    m1, m2, w, w2, fl = (statistics.median(x) for x in (one, two, writes, writes2, floors))
    print("%4d %6d %9d %6.1f %9.2f %9.2f %5.2f %9.2f %9.2f %9.2f %6.2f %6.2f %8.0f %8.1f" % (
        k, a["orbits"], a["elements"], a["bytes"] / 1e6, m1 * 1e3, m2 * 1e3, m1 / m2, w * 1e3, w2 * 1e3,
        fl * 1e3, w / fl, w2 / fl, (m1 + w) / a["elements"] * 1e9, rss / 1024))
PY
