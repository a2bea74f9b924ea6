"""The README's example "From Python" runs as printed and writes its
figure, a PNG that Matplotlib reads back."""

import os
import re
import subprocess
import sys

import matplotlib.image

from conftest import SOURCE


def readme_example():
    text = open(os.path.join(SOURCE, "README.md"), encoding="utf-8").read()
    section = text[text.index("## From Python"):]
    return re.search(r"```python\n(.*?)```", section, re.S)[1]


def test_the_example_runs_and_draws_its_figure(tmp_path):
    (tmp_path / "docs").mkdir()
    done = subprocess.run([sys.executable, "-c", readme_example()], cwd=tmp_path, capture_output=True, text=True,
                          env=dict(os.environ, MPLCONFIGDIR=str(tmp_path)))
    assert done.returncode == 0, done.stderr
    lines = done.stdout.splitlines()
    assert lines[0] == "12 ['0d5/2 m=5/2' '0d5/2 m=3/2' '0d5/2 m=1/2']"
    assert lines[-1] == "(array([3.46846084, 3.51576958]), array([6, 4]))"
    image = matplotlib.image.imread(tmp_path / "docs" / "quadrupole.png")
    assert image.shape[0] > 300 and image.shape[1] > 300
