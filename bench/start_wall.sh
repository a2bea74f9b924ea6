#!/bin/sh
# The cost of starting spme: `spme --version` against an empty static C++
# program (what any process costs here), per process, over loops of RUNS
# starts taken in turn, ROUNDS times; the medians are printed, with the
# page faults of one start (GNU time) and, when valgrind is there, the
# instructions of one start.
# Usage: bench/start_wall.sh SPME [RUNS] [ROUNDS]   (SPME: build/release/spme)
set -eu
spme=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
runs=${2:-200}
rounds=${3:-7}
scratch=$(mktemp -d "${TMPDIR:-/tmp}/spme-start.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
printf 'int main() { return 0; }\n' >"$scratch/empty.cpp"
${CXX:-g++} -O2 -static -o "$scratch/empty" "$scratch/empty.cpp"

python3 - "$spme" "$scratch/empty" "$runs" "$rounds" <<'PY'
import shutil, statistics, subprocess, sys, time
spme, empty, runs, rounds = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
programs = {"empty static": [empty], "spme --version": [spme, "--version"]}
def loop(command):
    # A shell loop: less of the launcher's own cost in each start.
    script = 'i=0; while [ $i -lt %d ]; do "$@" >/dev/null; i=$((i+1)); done' % runs
    started = time.perf_counter()
    subprocess.run(["sh", "-c", script, "sh", *command], check=True)
    return (time.perf_counter() - started) / runs * 1e6
times = {name: [] for name in programs}
for _ in range(rounds):
    for name, command in programs.items():
        times[name].append(loop(command))
def faults(command):
    out = subprocess.run(["/usr/bin/time", "-f", "%R", *command], stdout=subprocess.DEVNULL,
                         stderr=subprocess.PIPE, text=True).stderr
    return out.strip().splitlines()[-1]
def instructions(command):
    if not shutil.which("valgrind"):
        return "-"
    out = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null", *command],
                         stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True).stderr
    return next((line.split()[-1] for line in out.splitlines() if "Collected" in line), "-")
print("%-16s %12s %12s %14s" % ("program", "us/process", "page faults", "instructions"))
for name, command in programs.items():
    print("%-16s %12.0f %12s %14s" % (name, statistics.median(times[name]), faults(command), instructions(command)))
extra = statistics.median(times["spme --version"]) - statistics.median(times["empty static"])
print("spme --version costs %.0f us more than the empty program" % extra)
PY
