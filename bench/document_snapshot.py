#!/usr/bin/env python3
"""Documents generated snapshots of 1,000, 4,000 and 16,000 tables of 20
columns (and a fifth as many routines) with doxtera-cli, and copies each with
`doxtera-cli snapshot`; prints, per size, the time per table and the peak
memory of each."""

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
    p.add_argument("--sizes", default="1000,4000,16000", help="table counts, comma-separated")
    p.add_argument("--columns", type=int, default=20)
    a = p.parse_args()
    print("%8s %10s  %14s %12s  %14s %12s" % ("tables", "routines", "document/table",
                                              "peak", "snapshot/table", "peak"))
    for tables in [int(n) for n in a.sizes.split(",")]:
        routines = tables // 5
        with tempfile.TemporaryDirectory() as work:
            db = os.path.join(work, "Bench.json")
            with open(db, "w", encoding="utf-8") as f:
                json.dump(make_snapshot.snapshot(tables, a.columns, routines), f)
            out = os.path.join(work, "out")
            wall, peak = run_measured([a.cli, "document", "-q", "-d", db, "--all", "-o", out])
            copy = os.path.join(work, "copy.json")
            swall, speak = run_measured([a.cli, "snapshot", "-d", db, "-o", copy])
        print("%8d %10d  %11.2f ms %8.0f MiB  %11.2f ms %8.0f MiB"
              % (tables, routines, 1000 * wall / tables, peak, 1000 * swall / tables, speak))


if __name__ == "__main__":
    main()
