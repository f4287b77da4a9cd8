#!/usr/bin/env python3
"""Compares generated snapshots of 1,000, 4,000 and 16,000 tables of 20
columns with a copy that holds a hundred scattered changes (columns added,
types changed, tables removed) through doxtera-cli diff; prints wall time,
time per table and peak memory."""

import argparse
import json
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from measure import run_measured  # noqa: E402


def changed_copy(source, target):
    with open(source, encoding="utf-8") as f:
        snapshot = json.load(f)
    tables = snapshot["schemas"][0]["tables"]
    step = max(1, len(tables) // 100)
    for i, t in enumerate(tables[::step][:100]):
        kind = i % 4
        if kind == 0:
            t["columns"].append(dict(t["columns"][1], COLUMN_NAME="Added"))
        elif kind == 1:
            t["columns"][1]["COLUMN_LENGTH"] = 250
        elif kind == 2:
            t["columns"][2]["COLUMN_ATTRIBUTES"] ^= 2
        else:
            t["name"] = t["name"] + "_Renamed"
    with open(target, "w", encoding="utf-8") as f:
        json.dump(snapshot, f)


def main():
    p = argparse.ArgumentParser(description=__doc__)
    p.add_argument("--cli", default=os.path.join(HERE, "..", "build", "bin", "doxtera-cli"))
    p.add_argument("--sizes", default="1000,4000,16000")
    a = p.parse_args()
    with tempfile.TemporaryDirectory() as work:
        for tables in [int(n) for n in a.sizes.split(",")]:
            old = os.path.join(work, "old-%d.json" % tables)
            new = os.path.join(work, "new-%d.json" % tables)
            subprocess.run([sys.executable, os.path.join(HERE, "make_snapshot.py"), old,
                            "--tables", str(tables), "--routines", str(tables // 5)], check=True)
            changed_copy(old, new)
            report = os.path.join(work, "report-%d.json" % tables)
            wall, peak = run_measured([a.cli, "diff", old, new, "--format", "json", "-o", report])
            with open(report, encoding="utf-8") as f:
                changes = len(json.load(f)["changes"])
            print("%6d tables: %6.2f s, %.3f ms per table, peak %6.1f MiB, %d changes"
                  % (tables, wall, 1000 * wall / tables, peak, changes))


if __name__ == "__main__":
    main()
