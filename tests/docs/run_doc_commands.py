"""Runs every example of the README and of docs/*.md as a reader would type
it, and checks that the pages' relative links lead somewhere.

Convention of the pages:
  ```sh       runs with sh -e, in the page's scratch directory
  ```python   runs with this interpreter, in the same directory
  ```text     (or any other language) is shown, never run
A fenced block right after the line
  <!-- not run: REASON -->
is shown only (building, installing, commands that need the source tree);
after
  <!-- status: K -->
it must end with status K instead of 0 (a command that reports findings).

Each page gets a fresh, empty scratch directory; its blocks run there in
page order, so a command that needs a file finds it only when an earlier
block of the same page made it. `spme` is the program under test (first on
PATH); PYTHONPATH names the Python module of the build when it has one.
A block that needs what the build or the machine lacks (the Python module,
a Python package, HDF5 output) is skipped with a note, or fails when
SPME_REQUIRE_ALL=1 (CI, where nothing may skip).

Usage: run_doc_commands.py --source DIR --spme PROGRAM [--python-path DIR]
                           [--no-hdf5] [--links-only] [PAGE...]
Exit status 0 when every block and link passes, 1 otherwise."""

import argparse
import importlib.util
import os
import re
import subprocess
import sys
import tempfile

FENCE = re.compile(r"^(\s*)```(\S*)\s*$")
MARKER = re.compile(r"^<!--\s*(not run|status)\s*:\s*(.*?)\s*-->\s*$")
LINK = re.compile(r"\]\(([^)\s]+)(?:\s+\"[^\"]*\")?\)")
IMPORT = re.compile(r"^\s*(?:import|from)\s+([A-Za-z_][A-Za-z0-9_]*)", re.M)
TIMEOUT = 300


class Block:
    def __init__(self, page, line, language, text, skip_reason, status):
        self.page, self.line, self.language, self.text = page, line, language, text
        self.skip_reason, self.status = skip_reason, status

    def where(self):
        return f"{self.page}:{self.line}"


def blocks_of(page, text):
    """The fenced blocks of a page with the marker that precedes each."""
    lines = text.split("\n")
    found, marker, i = [], None, 0
    while i < len(lines):
        fence = FENCE.match(lines[i])
        if fence is None:
            m = MARKER.match(lines[i].strip())
            if m:
                marker = m
            elif lines[i].strip():
                marker = None
            i += 1
            continue
        indent, language = fence.group(1), fence.group(2)
        body, j = [], i + 1
        while j < len(lines) and not lines[j].strip().startswith("```"):
            body.append(lines[j][len(indent):] if lines[j].startswith(indent) else lines[j])
            j += 1
        skip = marker.group(2) if marker and marker.group(1) == "not run" else None
        status = int(marker.group(2)) if marker and marker.group(1) == "status" else 0
        found.append(Block(page, i + 1, language, "\n".join(body) + "\n", skip, status))
        marker, i = None, j + 1
    return found


def missing_for(block, options):
    """Why this machine or build cannot run the block, or None."""
    if block.language == "python":
        for module in IMPORT.findall(block.text):
            if module == "spme" and not options.python_path:
                return "the build has no Python module spme"
            if module != "spme" and importlib.util.find_spec(module) is None:
                return f"Python package {module} is missing"
    if options.no_hdf5 and re.search(r"\.h5\b|hdf5", block.text):
        return "the build has no HDF5 output"
    return None


def run_block(block, scratch, env):
    if block.language == "sh":
        command = ["sh", "-ec", block.text]
    else:
        command = [sys.executable, "-c", block.text]
    try:
        done = subprocess.run(command, cwd=scratch, env=env, capture_output=True, text=True, timeout=TIMEOUT)
    except subprocess.TimeoutExpired:
        return f"still running after {TIMEOUT} s"
    if done.returncode != block.status:
        return (f"status {done.returncode}, expected {block.status}\n"
                f"--- block ---\n{block.text}--- stdout ---\n{done.stdout}--- stderr ---\n{done.stderr}")
    return None


def heading_anchors(text):
    """The anchors GitHub gives the headings of a page."""
    anchors, inside = set(), False
    for line in text.split("\n"):
        if line.lstrip().startswith("```"):
            inside = not inside
        if inside or not line.startswith("#"):
            continue
        title = line.lstrip("#").strip().lower()
        title = re.sub(r"[^\w\- ]", "", title.replace("`", ""))
        anchors.add(title.replace(" ", "-"))
    return anchors


def broken_links(source, page, text):
    problems = []
    for target in LINK.findall(text):
        if re.match(r"[a-z]+:", target):
            continue  # http:, https:, mailto:
        path, _, anchor = target.partition("#")
        file = os.path.normpath(os.path.join(source, os.path.dirname(page), path)) if path else os.path.join(source, page)
        if not os.path.exists(file):
            problems.append(f"{page}: link to {target}: {os.path.relpath(file, source)} does not exist")
        elif anchor and file.endswith(".md"):
            with open(file, encoding="utf-8") as f:
                if anchor not in heading_anchors(f.read()):
                    problems.append(f"{page}: link to {target}: no heading #{anchor} there")
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--source", required=True, help="the top of the source tree")
    parser.add_argument("--spme", help="the program the examples run")
    parser.add_argument("--python-path", default="", help="the directory of the built Python module")
    parser.add_argument("--no-hdf5", action="store_true", help="the build writes no HDF5")
    parser.add_argument("--links-only", action="store_true", help="check the links, run nothing")
    parser.add_argument("pages", nargs="*", help="pages relative to the source (default: README.md docs/*.md)")
    options = parser.parse_args()
    source = os.path.abspath(options.source)
    pages = options.pages or ["README.md"] + sorted(
        os.path.join("docs", name) for name in os.listdir(os.path.join(source, "docs")) if name.endswith(".md"))
    require_all = os.environ.get("SPME_REQUIRE_ALL") == "1"

    env = dict(os.environ)
    if options.spme:
        env["PATH"] = os.path.dirname(os.path.abspath(options.spme)) + os.pathsep + env.get("PATH", "")
    if options.python_path:
        env["PYTHONPATH"] = os.path.abspath(options.python_path) + os.pathsep + env.get("PYTHONPATH", "")
    env["MPLBACKEND"] = "Agg"

    failures, ran, skipped = [], 0, 0
    for page in pages:
        with open(os.path.join(source, page), encoding="utf-8") as f:
            text = f.read()
        failures += broken_links(source, page, text)
        if options.links_only:
            continue
        runnable = [b for b in blocks_of(page, text) if b.language in ("sh", "python") and b.skip_reason is None]
        if not runnable:
            continue
        with tempfile.TemporaryDirectory(prefix="spme-docs.") as scratch:
            env["MPLCONFIGDIR"] = scratch
            for block in runnable:
                why = missing_for(block, options)
                if why:
                    if require_all:
                        failures.append(f"{block.where()}: cannot run: {why}")
                    else:
                        print(f"{block.where()}: skipped: {why}")
                        skipped += 1
                    continue
                problem = run_block(block, scratch, env)
                ran += 1
                if problem:
                    failures.append(f"{block.where()}: {problem}")
                else:
                    print(f"{block.where()}: ok")
    for failure in failures:
        print(f"FAILED {failure}")
    print(f"{ran} blocks run, {skipped} skipped, {len(failures)} failures in {len(pages)} pages")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
