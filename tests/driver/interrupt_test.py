#!/usr/bin/python3
"""spme compute stopped by SIGINT, SIGTERM or SIGHUP leaves nothing behind.

What it checks
    spme compute writes each output under a hidden temporary name beside the
    target and renames it when complete.  A signal while it writes must
    remove that temporary: the folder then holds exactly what it held before
    (an unrelated file of the user's, an existing target given with --force,
    byte for byte), the exit status is 128 + the signal's number, and the
    error stream holds one line, "spme: interrupted (SIGNAME)...".

      - during the write: each format (csv, json, mtx, hdf5) and each signal,
        sent as soon as the temporary appears;
      - an existing target replaced with --force: untouched, in each format;
      - into a folder that the output made (one missing level): the folder
        goes too;
      - at any moment: signals spread over the whole run, from the start to
        past its end; the run either ends on its own (status 0, the new
        output whole) or is interrupted (the old output as it was; or the
        new one whole, for a signal that came as it was renamed into place;
        or, for a signal that came before main() installed the handlers,
        ended by the signal itself with nothing written).

The basis "N<=30" takes a few tenths of a second to write, long enough for the
temporary to be seen by polling; a run that ends before it is seen fails.
"""

import argparse
import hashlib
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

SIGNALS = (signal.SIGINT, signal.SIGTERM, signal.SIGHUP)
FORMATS = ("csv", "json", "mtx", "hdf5")
BASIS = "N<=30"


def snapshot(folder):
    """Every path under folder, hidden ones included, with a digest of each file."""
    found = {}
    for root, dirs, files in os.walk(folder):
        for name in dirs:
            found[os.path.relpath(os.path.join(root, name), folder) + "/"] = None
        for name in files:
            path = os.path.join(root, name)
            with open(path, "rb") as file:
                found[os.path.relpath(path, folder)] = hashlib.sha256(file.read()).hexdigest()
    return found


def hidden_entry(folder):
    """Whether folder holds a hidden entry (a temporary) at its top."""
    try:
        return any(name.startswith(".") for name in os.listdir(folder))
    except FileNotFoundError:
        return False


class Report:
    def __init__(self):
        self.passed = 0
        self.failed = 0

    def check(self, ok, what):
        if ok:
            self.passed += 1
        else:
            self.failed += 1
            print(f"FAIL: {what}")


def compute(spme, fmt, target, extra=()):
    return [spme, "compute", BASIS, "--format", fmt, "--output", target, *extra]


def interrupt_when_temporary(spme, arguments, watched, sig, timeout=60.0):
    """Runs spme, sends sig once a temporary appears in watched; (status, stderr, seen)."""
    process = subprocess.Popen(arguments, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    deadline = time.monotonic() + timeout
    seen = False
    while process.poll() is None and time.monotonic() < deadline:
        if hidden_entry(watched):
            seen = True
            process.send_signal(sig)
            break
        time.sleep(0.0005)
    err = process.communicate(timeout=timeout)[1].decode()
    return process.returncode, err, seen


def check_interrupted(report, what, status, err, sig, seen):
    report.check(seen, f"{what}: no temporary seen before the run ended (status {status})")
    if not seen:
        return
    report.check(status == 128 + sig, f"{what}: status {status}, not {128 + sig}")
    lines = err.splitlines()
    report.check(len(lines) == 1 and lines[0].startswith(f"spme: interrupted ({sig.name})"),
                 f"{what}: error stream {err!r}")


def during_write(spme, scratch, report):
    for fmt in FORMATS:
        for sig in SIGNALS:
            what = f"{fmt} {sig.name} during the write"
            folder = tempfile.mkdtemp(dir=scratch)
            with open(os.path.join(folder, "notes.txt"), "w") as file:
                file.write("the user's\n")
            before = snapshot(folder)
            status, err, seen = interrupt_when_temporary(spme, compute(spme, fmt, os.path.join(folder, "out")),
                                                         folder, sig)
            check_interrupted(report, what, status, err, sig, seen)
            after = snapshot(folder)
            report.check(after == before, f"{what}: left {sorted(set(after) - set(before))}, "
                                          f"changed {sorted(k for k in before if after.get(k) != before[k])}")


def existing_target(spme, scratch, report):
    for fmt, sig in zip(FORMATS, SIGNALS * 2):
        what = f"{fmt} {sig.name} replacing an existing target"
        folder = tempfile.mkdtemp(dir=scratch)
        target = os.path.join(folder, "out")
        subprocess.run([spme, "compute", "N<=2", "--format", fmt, "--output", target], check=True)
        before = snapshot(folder)
        status, err, seen = interrupt_when_temporary(spme, compute(spme, fmt, target, ["--force"]), folder, sig)
        check_interrupted(report, what, status, err, sig, seen)
        report.check(snapshot(folder) == before, f"{what}: the folder changed")


def made_folder(spme, scratch, report):
    for fmt, sig in (("csv", signal.SIGINT), ("mtx", signal.SIGTERM), ("hdf5", signal.SIGHUP)):
        what = f"{fmt} {sig.name} into a folder made for the output"
        folder = tempfile.mkdtemp(dir=scratch)
        before = snapshot(folder)
        made = os.path.join(folder, "new")
        status, err, seen = interrupt_when_temporary(spme, compute(spme, fmt, os.path.join(made, "out")), made, sig)
        check_interrupted(report, what, status, err, sig, seen)
        report.check(snapshot(folder) == before, f"{what}: left {sorted(snapshot(folder))}")


def any_moment(spme, scratch, report):
    """Signals at spread delays into a run replacing an existing CSV."""
    reference = tempfile.mkdtemp(dir=scratch)
    started = time.monotonic()
    subprocess.run(compute(spme, "csv", os.path.join(reference, "out.csv")), check=True)
    duration = time.monotonic() - started
    new = snapshot(reference)
    delays = [duration * k / 6 for k in range(8)]  # up to past the end
    for number, delay in enumerate(delays):
        sig = SIGNALS[number % 3]
        what = f"csv {sig.name} after {delay:.3f} s"
        folder = tempfile.mkdtemp(dir=scratch)
        subprocess.run([spme, "compute", "N<=2", "--output", os.path.join(folder, "out.csv")], check=True)
        old = snapshot(folder)
        process = subprocess.Popen(compute(spme, "csv", os.path.join(folder, "out.csv"), ["--force"]),
                                   stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        time.sleep(delay)
        process.send_signal(sig)
        err = process.communicate(timeout=60)[1].decode()
        after = snapshot(folder)
        if process.returncode == -sig:
            # Before main() installed the handlers: the signal's own ending,
            # which comes before anything is written.
            report.check(err == "" and after == old, f"{what}: ended by the signal with {err!r}, folder kept: "
                                                     f"{after == old}")
            continue
        if process.returncode == 0:
            report.check(err == "" and after == new, f"{what}: ended on its own with {err!r}, output whole: "
                                                     f"{after == new}")
            continue
        report.check(process.returncode == 128 + sig, f"{what}: status {process.returncode}")
        lines = err.splitlines()
        report.check(len(lines) == 1 and lines[0].startswith(f"spme: interrupted ({sig.name})"),
                     f"{what}: error stream {err!r}")
        # A signal that came as the output was being renamed lets the rename
        # finish: then the new output is there whole.
        report.check(after in (old, new), f"{what}: the folder holds {sorted(after)}, neither before nor after")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--spme", default=os.environ.get("SPME"))
    args = parser.parse_args()
    if not args.spme or not os.access(args.spme, os.X_OK):
        print(f"interrupt_test: no spme program (--spme PATH or $SPME): {args.spme!r}")
        return 1
    spme = os.path.abspath(args.spme)
    report = Report()
    scratch = tempfile.mkdtemp(prefix="spme_interrupt_")
    started = time.monotonic()
    try:
        for part in (during_write, existing_target, made_folder, any_moment):
            part(spme, scratch, report)
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    print(f"interrupt_test: {time.monotonic() - started:.1f} s")
    print(f"{report.passed} passed, {report.failed} failed")
    return 1 if report.failed else 0


if __name__ == "__main__":
    sys.exit(main())
