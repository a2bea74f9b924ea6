"""Long computations: they leave the interpreter's lock to other threads
while they run, and stop at Ctrl-C: SIGINT sent to a Python process inside
spme.matrix raises KeyboardInterrupt there within moments, long before the
computation would have ended, and the interpreter goes on."""

import os
import signal
import subprocess
import sys
import threading
import time

import pytest

import spme
from conftest import assert_same_matrix

SCRIPT = r"""
import sys, time
import spme
scheme, operator, mu, threads = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
basis = spme.basis("N<=100", scheme=scheme)
print("ready", len(basis), flush=True)
started = time.monotonic()
try:
    # Nothing is kept (the threshold is above every element): all the time
    # goes into computing them.
    spme.matrix(basis, operator, None if mu == "-" else int(mu), threads=threads, threshold=1e300)
    print("finished", time.monotonic() - started, flush=True)
except KeyboardInterrupt:
    print("interrupted", time.monotonic() - started, flush=True)
print("usable", spme.matrix(spme.basis("0p"), "r^2").nnz, flush=True)
"""

# (scheme, operator, mu, threads): each takes well over the wait below to
# the end on this machine (the half-basis's quadrupole block of N <= 100
# about 0.9 s on two threads, r^11Y_2 eight seconds or more).
LONG = [("half", "Y2", "-", 1), ("half", "Y2", "-", 2), ("m", "r^11Y_2", "0", 1), ("m", "r^11Y_2", "0", 2)]


@pytest.mark.parametrize("scheme, operator, mu, threads", LONG)
def test_sigint_raises_keyboard_interrupt_and_the_interpreter_goes_on(scheme, operator, mu, threads):
    process = subprocess.Popen([sys.executable, "-c", SCRIPT, scheme, operator, mu, str(threads)],
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, env=os.environ)
    try:
        assert process.stdout.readline().startswith("ready"), process.stderr.read()
        time.sleep(0.2)  # well inside the computation
        process.send_signal(signal.SIGINT)
        sent = time.monotonic()
        first = process.stdout.readline()
        answered = time.monotonic() - sent
        rest, errors = process.communicate(timeout=60)
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()
    assert first.startswith("interrupted"), first + errors
    assert answered < 3.0, f"{answered:.2f} s from SIGINT to KeyboardInterrupt"
    assert rest == "usable 6\n"
    assert process.returncode == 0, errors


def test_other_threads_run_while_a_matrix_is_computed():
    basis = spme.basis("N<=80", scheme="half")
    result = {}
    worker = threading.Thread(target=lambda: result.update(matrix=spme.matrix(basis, "Y2", threads=1)))
    worker.start()
    turns = 0
    while worker.is_alive():
        turns += 1  # runs only while the worker does not hold the lock
        time.sleep(0.001)
    worker.join()
    assert turns > 100, f"{turns} turns of the main thread during the computation"
    assert_same_matrix(result["matrix"], spme.matrix(basis, "Y2"))
