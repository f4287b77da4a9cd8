#!/usr/bin/env python3
"""Publishes generated catalogues of 1,000, 4,000 and 16,000 tables (the
catalogue of bench/diagram.py: modules of 25 tables that reference each
other) with `doxtera-cli publish`, as HTML, Markdown, CSV and XLSX, and
publishes each again unchanged.  Prints wall time, peak memory and the
files each run wrote; for the HTML site the size of its search index and,
in headless Chromium (when installed), how long the index takes to load
and a search takes from typing to its results shown."""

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
sys.path.insert(0, os.path.join(HERE, "..", "tools"))
from browser import Browser, find_chromium  # noqa: E402

# Typed one key at a time: a column name many tables share, a table's name,
# and a word no object has.
QUERIES = ("col07", "table0123", "nothing-like-it")


def search_timing(site):
    """(index load ms, slowest keystroke ms) of the site's search."""
    with Browser() as b:
        b.open("file://" + os.path.join(site, "index.html"))
        load = b.evaluate("""new Promise(done => {
            const t = performance.now();
            const box = document.querySelector('.site-search input');
            box.focus();
            box.value = 'x';
            box.dispatchEvent(new Event('input'));
            const hits = document.querySelector('.site-search-hits');
            const wait = () => hits.hasAttribute('data-found') ? done(performance.now() - t) : setTimeout(wait, 5);
            wait();
        })""")
        slowest = 0.0
        for query in QUERIES:
            for n in range(1, len(query) + 1):
                ms = b.evaluate("""(() => {
                    const box = document.querySelector('.site-search input');
                    const t = performance.now();
                    box.value = %s;
                    box.dispatchEvent(new Event('input'));
                    document.querySelector('.site-search-hits').offsetHeight; // laid out
                    return performance.now() - t;
                })()""" % json.dumps(query[:n]))
                slowest = max(slowest, ms)
        return load, slowest


def written(cli, args):
    """Runs a publish for its closing line: files written, unchanged, removed."""
    out = subprocess.run([cli] + args, capture_output=True, text=True, check=True).stderr
    return re.findall(r"(\d+) files written, (\d+) unchanged", out)[-1]


def main():
    p = argparse.ArgumentParser(description=__doc__)
    p.add_argument("--cli", default=os.path.join(HERE, "..", "build", "bin", "doxtera-cli"))
    p.add_argument("--sizes", default="1000,4000,16000")
    p.add_argument("--columns", type=int, default=20)
    p.add_argument("--formats", default="html,markdown,csv,xlsx")
    a = p.parse_args()
    for tables in [int(n) for n in a.sizes.split(",")]:
        snap, _ = catalogue(tables, a.columns)
        with tempfile.TemporaryDirectory() as work:
            db = os.path.join(work, "Bench.json")
            with open(db, "w", encoding="utf-8") as f:
                json.dump(snap, f)
            for fmt in a.formats.split(","):
                site = os.path.join(work, fmt)
                args = ["publish", "-d", db, "-o", site, "--format", fmt]
                wall, peak = run_measured([a.cli] + args + ["-q"])
                again, _ = run_measured([a.cli] + args + ["-q"])
                files = written(a.cli, args)
                print("%6d tables %-8s publish: %6.2f s, peak %6.1f MiB; again unchanged: %6.2f s, "
                      "%s files written, %s unchanged" % (tables, fmt, wall, peak, again, files[0], files[1]))
                if fmt == "html" and os.path.exists(os.path.join(site, "search-index.js")):
                    size = os.path.getsize(os.path.join(site, "search-index.js")) / (1 << 20)
                    if find_chromium():
                        load, key = search_timing(site)
                        print("%6d tables search index %.1f MiB: loads in %.0f ms, slowest keystroke %.1f ms"
                              % (tables, size, load, key))
                    else:
                        print("%6d tables search index %.1f MiB (no Chromium to time it)" % (tables, size))


if __name__ == "__main__":
    main()
