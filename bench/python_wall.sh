#!/bin/sh
# The Python module against the engine it calls: spme.matrix of r^2Y_2
# (mu = 0) on the oscillator bases N <= 6, 12, 20 with every m, against
# bench/standard_bench doing the same work in C++ (one component, exact,
# no threshold), each in fresh processes, on 1 and 2 threads: the first call
# of a process (the engine's remembered tables empty) and the median of
# the repeated calls after it. Then the time of `import spme` in a fresh
# interpreter. Medians of RUNS processes.
# Usage: bench/python_wall.sh BUILD_DIR [RUNS]   (BUILD_DIR: build/bench)
set -eu
build=$(cd "$1" && pwd)
runs=${2:-11}
PYTHONPATH="$build/python" /usr/bin/python3 - "$build" "$runs" <<'PY'
import os, statistics, subprocess, sys
build, runs = sys.argv[1], int(sys.argv[2])
repeats = 5
env = dict(os.environ, PYTHONPATH=os.path.join(build, "python"))
MATRIX = """
import sys, time
import scipy.sparse, spme
k, threads, repeats = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
basis = spme.basis("N<=" + k)
seconds = []
for _ in range(repeats):
    start = time.perf_counter()
    matrix = spme.matrix(basis, "r^2Y_2", 0, threads=threads)
    seconds.append(time.perf_counter() - start)
print(k, len(basis), matrix.nnz, *seconds)
"""
def engine(k, threads):
    out = subprocess.run([os.path.join(build, "bench", "standard_bench"), str(k), "r^2Y_2", "0", str(threads),
                          str(repeats)], check=True, capture_output=True, text=True).stdout.split()
    return int(out[1]), int(out[2]), [float(x) for x in out[3:]]
def module(k, threads):
    out = subprocess.run(["/usr/bin/python3", "-c", MATRIX, str(k), str(threads), str(repeats)], env=env, check=True,
                         capture_output=True, text=True).stdout.split()
    return int(out[1]), int(out[2]), [float(x) for x in out[3:]]
print("%4s %7s %8s %7s %10s %10s %6s %10s %10s %6s" % ("N<=", "threads", "states", "elements", "engine 1st",
      "matrix 1st", "ratio", "engine", "matrix", "ratio"))
for k in (6, 12, 20):
    for threads in (1, 2):
        first_e, first_m, next_e, next_m = [], [], [], []
        for _ in range(runs):
            states, elements, e = engine(k, threads)
            states_m, elements_m, m = module(k, threads)
            assert (states, elements) == (states_m, elements_m)
            first_e.append(e[0]); first_m.append(m[0])
            next_e.append(statistics.median(e[1:])); next_m.append(statistics.median(m[1:]))
        fe, fm, ne, nm = (statistics.median(x) * 1e3 for x in (first_e, first_m, next_e, next_m))
        print("%4d %7d %8d %7d %8.3f ms %7.3f ms %6.2f %7.3f ms %7.3f ms %6.2f" % (
            k, threads, states, elements, fe, fm, fm / fe, ne, nm, nm / ne))
IMPORT = "import time; start = time.perf_counter(); import spme; print(time.perf_counter() - start)"
imports = [float(subprocess.run(["/usr/bin/python3", "-c", IMPORT], env=env, check=True, capture_output=True,
                                text=True).stdout) for _ in range(runs)]
print("import spme: median %.1f ms, largest %.1f ms" % (statistics.median(imports) * 1e3, max(imports) * 1e3))
PY
