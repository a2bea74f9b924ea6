#!/bin/sh
# The standard operators through the whole command, as a user runs it: the
# m-scheme of N <= 6, 12, 20, 30 with every m (r^2Y_2 with its five
# components, J, S, r^2) written to HDF5, and the j-scheme of N <= 30
# (r^LY_L for L = 0..8, J, L, S, r^2, p^2) written to HDF5. Per case the
# elements written, the median wall time of RUNS fresh processes on 1 and
# on 2 threads, the time per element and the peak memory (GNU time).
# Usage: bench/standard_wall.sh SPME [RUNS]   (SPME: build/release/spme)
set -eu
spme=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
runs=${2:-5}
scratch=$(mktemp -d "${TMPDIR:-/tmp}/spme-standard.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

python3 - "$spme" "$scratch" "$runs" <<'PY'
import os, statistics, subprocess, sys, time
spme, scratch, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
m_ops = "r^2Y_2,J,S,r^2"
j_ops = ",".join(["r^%dY_%d" % (k, k) for k in range(9)] + ["J", "L", "S", "r^2", "p^2"])
cases = [("m", "N<=%d" % n, m_ops) for n in (6, 12, 20, 30)] + [("j", "N<=30", j_ops)]

def run(scheme, basis, ops, threads, fmt, out):
    start = time.perf_counter()
    result = subprocess.run(["/usr/bin/time", "-f", "%M", spme, "compute", basis, "--scheme", scheme, "--ops", ops,
                             "--threads", str(threads), "--format", fmt, "-o", out, "--force"],
                            check=True, capture_output=True, text=True)
    return time.perf_counter() - start, int(result.stderr.split()[-1]) // 1024

def elements(scheme, basis, ops):
    out = os.path.join(scratch, "count.csv")
    subprocess.run([spme, "compute", basis, "--scheme", scheme, "--ops", ops, "-o", out, "--force"], check=True)
    with open(out) as f:
        return sum(1 for _ in f) - 1

print("%-6s %-7s %10s %10s %10s %9s %9s" % ("scheme", "basis", "elements", "1 thr s", "2 thr s", "ns/elem", "peak MiB"))
for scheme, basis, ops in cases:
    count = elements(scheme, basis, ops)
    h5 = os.path.join(scratch, "out.h5")
    one, two, peak = [], [], 0
    for _ in range(runs):
        t, m = run(scheme, basis, ops, 1, "hdf5", h5); one.append(t); peak = max(peak, m)
        t, m = run(scheme, basis, ops, 2, "hdf5", h5); two.append(t); peak = max(peak, m)
    m1, m2 = statistics.median(one), statistics.median(two)
    print("%-6s %-7s %10d %10.3f %10.3f %9.0f %9d" % (scheme, basis, count, m1, m2, 1e9 * m2 / max(count, 1), peak))
PY
