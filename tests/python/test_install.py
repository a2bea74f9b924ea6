"""`cmake --install` puts the package where the interpreter finds it: in
the user's site for the prefix ~/.local, and under any other prefix in
lib/pythonX.Y/site-packages, which PYTHONPATH then names."""

import os
import subprocess
import sys

import pytest

IMPORT = "import spme; print(spme.__file__); print(spme.matrix(spme.basis('0p'), 'r^2').nnz)"


def install(prefix, env):
    done = subprocess.run([os.environ["SPME_CMAKE"], "--install", os.environ["SPME_BUILD_DIR"], "--prefix",
                           str(prefix)], env=env, capture_output=True, text=True)
    assert done.returncode == 0, done.stdout + done.stderr
    return done.stdout


def clean_environment(home):
    env = {k: v for k, v in os.environ.items() if k not in ("PYTHONPATH", "PYTHONNOUSERSITE", "PYTHONHOME")}
    env["HOME"] = str(home)
    return env


def test_into_the_users_site(tmp_path):
    home = tmp_path / "home"
    home.mkdir()
    env = clean_environment(home)
    install(home / ".local", env)
    done = subprocess.run([sys.executable, "-c", IMPORT], cwd=tmp_path, env=env, capture_output=True, text=True)
    assert done.returncode == 0, done.stderr
    where, nnz = done.stdout.split()
    assert where.startswith(str(home / ".local" / "lib")), where
    assert nnz == "6"


def test_into_another_prefix_with_pythonpath(tmp_path):
    env = clean_environment(tmp_path)
    output = install(tmp_path / "opt", env)
    site = tmp_path / "opt" / "lib" / ("python%d.%d" % sys.version_info[:2]) / "site-packages"
    assert f"Python module spme: {site}/spme" in output
    done = subprocess.run([sys.executable, "-c", IMPORT], cwd=tmp_path, env=dict(env, PYTHONPATH=str(site)),
                          capture_output=True, text=True)
    assert done.returncode == 0, done.stderr
    assert done.stdout.split()[0].startswith(str(site))
