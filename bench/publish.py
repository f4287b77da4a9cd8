#!/usr/bin/env python3
"""Publishes generated catalogues of 1,000, 4,000 and 16,000 tables (the
catalogue of bench/diagram.py: modules of 25 tables that reference each
other) with `doxtera-cli publish`, as HTML and as Markdown, and publishes
each again unchanged.  Prints wall time, peak memory and the files each run
wrote."""

import argparse
import json
import os
import re
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from diagram import catalogue  # noqa: E402
from measure import run_measured  # noqa: E402


def written(cli, args):
    """Runs a publish for its closing line: files written, unchanged, removed."""
    out = subprocess.run([cli] + args, capture_output=True, text=True, check=True).stderr
    return re.findall(r"(\d+) files written, (\d+) unchanged", out)[-1]


def main():
    p = argparse.ArgumentParser(description=__doc__)
    p.add_argument("--cli", default=os.path.join(HERE, "..", "build", "bin", "doxtera-cli"))
    p.add_argument("--sizes", default="1000,4000,16000")
    p.add_argument("--columns", type=int, default=20)
    a = p.parse_args()
    for tables in [int(n) for n in a.sizes.split(",")]:
        snap, _ = catalogue(tables, a.columns)
        with tempfile.TemporaryDirectory() as work:
            db = os.path.join(work, "Bench.json")
            with open(db, "w", encoding="utf-8") as f:
                json.dump(snap, f)
            for fmt in ("html", "markdown"):
                site = os.path.join(work, fmt)
                args = ["publish", "-d", db, "-o", site, "--format", fmt]
                wall, peak = run_measured([a.cli] + args + ["-q"])
                again, _ = run_measured([a.cli] + args + ["-q"])
                files = written(a.cli, args)
                print("%6d tables %-8s publish: %6.2f s, peak %6.1f MiB; again unchanged: %6.2f s, "
                      "%s files written, %s unchanged" % (tables, fmt, wall, peak, again, files[0], files[1]))


if __name__ == "__main__":
    main()
