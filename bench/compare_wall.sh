#!/bin/sh
# Whole-process wall time on the maximal deck: spme against copy_writer, a
# program that only reads the decks and writes the same listing bytes.
# The two are alternated RUNS times (default 41) in scratch folders; prints
# the median and the quartiles of the wall time of each, the median of its
# processor time (user + sys, less disturbed by other load on a shared
# machine), the ratios of the medians, and the peak memory of one spme run.
# Usage: bench/compare_wall.sh BUILD_DIR [RUNS]   (BUILD_DIR: build/bench)
set -eu
build=$(cd "$1" && pwd)
runs=${2:-41}
deck=$build/bench/max_deck
scratch=$(mktemp -d "${TMPDIR:-/tmp}/spme-wall.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

for who in spme copy_writer; do
  mkdir -p "$scratch/$who"
  cp "$deck/tamu.dat" "$deck/tamur.dat" "$scratch/$who/"
done
spme=$build/spme
copy=$build/bench/copy_writer

# Both must write the same bytes.
(cd "$scratch/spme" && "$spme")
(cd "$scratch/copy_writer" && "$copy")
for listing in povel1.dat povel2.dat; do
  cmp "$scratch/spme/$listing" "$scratch/copy_writer/$listing"
done

python3 - "$scratch" "$spme" "$copy" "$runs" <<'PY'
import os, statistics, subprocess, sys, time
scratch, spme, copy, runs = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
programs = {"spme": spme, "copy_writer": copy}
wall = {name: [] for name in programs}
cpu = {name: [] for name in programs}
for _ in range(runs):
    for name, path in programs.items():  # alternated, one run each
        start = time.perf_counter()
        child = subprocess.Popen([path], cwd=os.path.join(scratch, name))
        _, status, usage = os.wait4(child.pid, 0)
        wall[name].append(time.perf_counter() - start)
        cpu[name].append(usage.ru_utime + usage.ru_stime)
        if status != 0:
            sys.exit("%s failed" % name)
for name in programs:
    q = statistics.quantiles(wall[name], n=4)
    print("%-12s wall: median %7.3f ms, quartiles %7.3f .. %7.3f ms;  cpu (user + sys): median %7.3f ms"
          % (name, statistics.median(wall[name]) * 1e3, q[0] * 1e3, q[2] * 1e3,
             statistics.median(cpu[name]) * 1e3))
print("ratio of the medians spme / copy_writer (%d runs each): wall %.2f, cpu %.2f"
      % (runs, statistics.median(wall["spme"]) / statistics.median(wall["copy_writer"]),
         statistics.median(cpu["spme"]) / statistics.median(cpu["copy_writer"])))
PY

peak=$(cd "$scratch/spme" && /usr/bin/time -f '%M' "$spme" 2>&1 >/dev/null)
echo "peak resident memory of one spme run: $peak KiB"
