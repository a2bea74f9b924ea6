"""Runs one file of the Python module's tests with pytest, as ctest asks:
status 77 (a skip) when pytest or a reader the tests use is missing, or 1
when SPME_REQUIRE_ALL=1 (CI, where nothing may skip).

Usage: run.py TEST_FILE"""

import importlib
import os
import sys

# What the tests import beyond the module's own NumPy and SciPy, with the
# Debian package of each.
NEEDED = {"pytest": "python3-pytest", "h5py": "python3-h5py", "sympy": "python3-sympy",
          "matplotlib": "python3-matplotlib"}

missing = []
for module, package in NEEDED.items():
    try:
        importlib.import_module(module)
    except ImportError:
        missing.append(f"{module} (Debian: {package})")
if missing:
    print("missing for the Python tests: " + ", ".join(missing))
    sys.exit(1 if os.environ.get("SPME_REQUIRE_ALL") == "1" else 77)

# The source tree gets no __pycache__ of the tests.
sys.dont_write_bytecode = True
import pytest  # noqa: E402

here = os.path.dirname(os.path.abspath(__file__))
sys.exit(pytest.main(["-q", "-p", "no:cacheprovider", "--rootdir", here, os.path.join(here, sys.argv[1])]))
