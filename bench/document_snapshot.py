#!/usr/bin/env python3
"""Documents a generated snapshot (default 1,000 tables of 20 columns) with
doxtera-cli and prints the wall time and the peak memory of the run."""

import argparse
import json
import os
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import make_snapshot  # noqa: E402
from measure import run_measured  # noqa: E402


def main():
    p = argparse.ArgumentParser(description=__doc__)
    p.add_argument("--cli", default=os.path.join(HERE, "..", "build", "bin", "doxtera-cli"))
    p.add_argument("--tables", type=int, default=1000)
    p.add_argument("--columns", type=int, default=20)
    p.add_argument("--routines", type=int, default=0)
    a = p.parse_args()
    with tempfile.TemporaryDirectory() as work:
        db = os.path.join(work, "Bench.json")
        with open(db, "w", encoding="utf-8") as f:
            json.dump(make_snapshot.snapshot(a.tables, a.columns, a.routines), f)
        out = os.path.join(work, "out")
        wall, peak = run_measured([a.cli, "document", "-q", "-d", db, "--all", "-o", out])
        sizes = {n: os.path.getsize(os.path.join(out, n)) for n in sorted(os.listdir(out))}
    print("objects:     %d tables of %d columns, %d routines" % (a.tables, a.columns, a.routines))
    print("wall time:   %.2f s" % wall)
    print("peak memory: %.1f MiB" % peak)
    for name, size in sizes.items():
        print("  %-12s %8.1f KiB" % (name, size / 1024))


if __name__ == "__main__":
    main()
