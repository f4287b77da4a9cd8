#!/usr/bin/env python3
"""Draws the relationship diagrams of generated catalogues of 1,000, 4,000
and 16,000 tables (modules of 25 tables that reference each other, a few keys
across modules) through `doxtera-cli document --diagram`, and prints the time
beside the same run without the diagram."""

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
    p.add_argument("--sizes", default="1000,4000,16000")
    p.add_argument("--columns", type=int, default=20)
    a = p.parse_args()
    for tables in [int(n) for n in a.sizes.split(",")]:
        snap, keys = catalogue(tables, a.columns)
        with tempfile.TemporaryDirectory() as work:
            db = os.path.join(work, "Bench.json")
            with open(db, "w", encoding="utf-8") as f:
                json.dump(snap, f)
            plain, _ = run_measured([a.cli, "document", "-q", "-d", db, "--all", "-o",
                                     os.path.join(work, "plain")])
            drawn, peak = run_measured([a.cli, "document", "-q", "-d", db, "--all", "--diagram",
                                        "-o", os.path.join(work, "drawn")])
            svg = os.path.getsize(os.path.join(work, "drawn", "Bench.svg"))
        print("%6d tables, %6d foreign keys: without %6.2f s, with %6.2f s (%.1fx, %.0f MiB peak, "
              "head SVG %.2f MiB)" % (tables, keys, plain, drawn, drawn / plain, peak, svg / 1048576))


if __name__ == "__main__":
    main()
