#!/usr/bin/env python3
"""Lays out the relationship diagram of a generated catalogue of 1,000 tables
with about 1,500 foreign keys (modules of 25 tables that reference each
other, a few keys across modules) through `doxtera-cli document --diagram`,
and prints the time beside the same run without the diagram."""

import argparse
import json
import os
import random
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import make_snapshot  # noqa: E402
from measure import run_measured  # noqa: E402


def catalogue(tables, columns, seed=7):
    rnd = random.Random(seed)
    snap = make_snapshot.snapshot(tables, columns, 0)
    objects = snap["schemas"][0]["tables"]
    keys = 0
    for t, table in enumerate(objects):
        table["foreign_keys"] = []
        module = t - t % 25
        targets = set()
        if t > module:
            targets.add(rnd.randrange(module, t))
            if t - module > 2 and rnd.random() < 0.5:
                targets.add(rnd.randrange(module, t))
        if rnd.random() < 0.02 and module > 0:
            targets.add(rnd.randrange(0, module))
        for n, target in enumerate(sorted(targets)):
            table["foreign_keys"].append({
                "FKEY_NAME": "FK_%s_%d" % (table["name"], n),
                "PKEY_TABLE_NAME": objects[target]["name"],
                "fields": [{"COLUMN_NAME": "Col%02d" % (n + 1), "PKEY_COLUMN_NAME": "Id"}],
            })
            keys += 1
    return snap, keys


def main():
    p = argparse.ArgumentParser(description=__doc__)
    p.add_argument("--cli", default=os.path.join(HERE, "..", "build", "bin", "doxtera-cli"))
    p.add_argument("--tables", type=int, default=1000)
    p.add_argument("--columns", type=int, default=20)
    a = p.parse_args()
    snap, keys = catalogue(a.tables, a.columns)
    with tempfile.TemporaryDirectory() as work:
        db = os.path.join(work, "Bench.json")
        with open(db, "w", encoding="utf-8") as f:
            json.dump(snap, f)
        plain, _ = run_measured([a.cli, "document", "-q", "-d", db, "--all", "-o",
                                 os.path.join(work, "plain")])
        drawn, peak = run_measured([a.cli, "document", "-q", "-d", db, "--all", "--diagram", "-o",
                                    os.path.join(work, "drawn")])
        svg = os.path.getsize(os.path.join(work, "drawn", "Bench.svg"))
    print("objects: %d tables of %d columns, %d foreign keys" % (a.tables, a.columns, keys))
    print("run without the diagram: %.2f s" % plain)
    print("run with the diagram:    %.2f s (%.1f MiB peak)" % (drawn, peak))
    print("the diagram adds:        %.2f s; SVG %.1f MiB" % (drawn - plain, svg / 1048576))


if __name__ == "__main__":
    main()
