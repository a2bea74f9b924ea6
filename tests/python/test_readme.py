"""The example of the Python module's page (docs/python.md) runs as
printed and writes its figure, a PNG that Matplotlib reads back."""

import os
import re
import subprocess
import sys

import matplotlib.image

from conftest import SOURCE


def readme_example():
    text = open(os.path.join(SOURCE, "docs", "python.md"), encoding="utf-8").read()
    section = text[text.index("## An example"):]
    return re.search(r"```python\n(.*?)```", section, re.S)[1]


def test_the_example_runs_and_draws_its_figure(tmp_path):
    (tmp_path / "docs").mkdir()
    done = subprocess.run([sys.executable, "-c", readme_example()], cwd=tmp_path, capture_output=True, text=True,
                          env=dict(os.environ, MPLCONFIGDIR=str(tmp_path)))
    assert done.returncode == 0, done.stderr
    lines = done.stdout.splitlines()
    assert lines[0] == "12 ['0d5/2 m=5/2' '0d5/2 m=3/2' '0d5/2 m=1/2']"
    assert lines[-2:] == ["[3.443461 3.453461 3.463461 3.473461 3.483461 3.493461]", "True"]
    image = matplotlib.image.imread(tmp_path / "docs" / "quadrupole.png")
    assert image.shape[0] > 300 and image.shape[1] > 300
