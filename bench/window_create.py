#!/usr/bin/env python3
"""Drives the window (offscreen) through Create on a generated snapshot
(default 1,000 tables of 20 columns and 200 routines, Tables ticked) and
prints the time from the click to the shown preview, the window's peak
memory and the peak of all the window's processes together (the web
engine's renderer and helpers counted, by proportional set size), beside
the command line's run of the same tables, and what every process holds
once the window has settled after Create.  With --open-panes, once more
with each text page opened after Create (its pane takes the run's text
only then)."""

import argparse
import json
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import make_snapshot  # noqa: E402
from measure import run_measured, run_sampled  # noqa: E402


def main():
    p = argparse.ArgumentParser(description=__doc__)
    p.add_argument("--bench", default=os.path.join(HERE, "..", "build", "bin", "bench_window_create"))
    p.add_argument("--cli", default=os.path.join(HERE, "..", "build", "bin", "doxtera-cli"))
    p.add_argument("--tables", type=int, default=1000)
    p.add_argument("--columns", type=int, default=20)
    p.add_argument("--routines", type=int, default=200)
    p.add_argument("--open-panes", action="store_true",
                   help="run the window once more and open each text page after Create")
    a = p.parse_args()
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", QTWEBENGINE_DISABLE_SANDBOX="1",
               QTWEBENGINE_CHROMIUM_FLAGS="--disable-gpu")
    with tempfile.TemporaryDirectory() as work:
        db = os.path.join(work, "Bench.json")
        with open(db, "w", encoding="utf-8") as f:
            json.dump(make_snapshot.snapshot(a.tables, a.columns, a.routines), f)
        print("objects: %d tables of %d columns ticked (%d routines in the schema)"
              % (a.tables, a.columns, a.routines))
        settled = []
        _, peak, every = run_sampled([a.bench, db, "Tables", "--settle"], env=env, cwd=work,
                                     last=settled)
        print("window peak memory:      %.0f MiB" % peak)
        print("every process (PSS):     %.0f MiB" % every)
        print("every process, settled:  %.0f MiB (2 s after the page loaded)" % settled[0])
        if a.open_panes:
            _, opened_peak, opened_every = run_sampled([a.bench, db, "Tables", "--open-panes"],
                                                       env=env, cwd=work)
            print("with every page opened:  window %.0f MiB, every process %.0f MiB"
                  % (opened_peak, opened_every))
        wall, cli_peak, _ = run_sampled([a.cli, "document", "-q", "-d", db, "--object", "Table*",
                                         "-o", os.path.join(work, "cli")])
        print("command line, same run:  %.2f s, %.0f MiB peak" % (wall, cli_peak))
        print("every process / command line: %.1f" % (every / cli_peak))


if __name__ == "__main__":
    main()
