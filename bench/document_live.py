#!/usr/bin/env python3
"""Documents a generated catalogue (default 1,000 tables of 20 columns and
200 routines) through the TDS test peer on 127.0.0.1, which holds every
answer back by 1 ms, with doxtera-cli end to end: once reading the schema
in a few statements, once per object.  Prints round trips, wall time and
peak memory of each."""

import argparse
import json
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from measure import run_measured  # noqa: E402

PEER = os.path.join(HERE, "..", "tests", "peers", "tds_peer.py")


def round_trips(log):
    with open(log, encoding="utf-8") as f:
        return sum(1 for line in f if '"sql"' in line or '"rpc"' in line)


def main():
    p = argparse.ArgumentParser(description=__doc__)
    p.add_argument("--cli", default=os.path.join(HERE, "..", "build", "bin", "doxtera-cli"))
    p.add_argument("--tables", type=int, default=1000)
    p.add_argument("--columns", type=int, default=20)
    p.add_argument("--routines", type=int, default=200)
    p.add_argument("--delay-ms", type=float, default=1.0)
    p.add_argument("--skip-per-object", action="store_true",
                   help="only the set-based run (the per-object one takes minutes)")
    a = p.parse_args()
    with tempfile.TemporaryDirectory() as work:
        script = os.path.join(work, "script.json")
        with open(script, "w", encoding="utf-8") as f:
            json.dump({"database": "Bench", "logins": {"bench": "bench"},
                       "delay_ms": a.delay_ms,
                       "catalogue": {"tables": a.tables, "columns": a.columns,
                                     "routines": a.routines}}, f)
        print("objects: %d tables of %d columns, %d routines; %.1f ms per round trip"
              % (a.tables, a.columns, a.routines, a.delay_ms))
        runs = [("set-based", [])] + ([] if a.skip_per_object else
                                      [("per object", ["--per-object-reads"])])
        for title, extra in runs:
            log = os.path.join(work, title.replace(" ", "-") + ".log")
            peer = subprocess.Popen([sys.executable, PEER, script, "--log", log],
                                    stdout=subprocess.PIPE, text=True)
            try:
                port = int(peer.stdout.readline().split()[1])
                env = dict(os.environ, DOXTERA_PASSWORD="bench")
                out = os.path.join(work, title.replace(" ", "-"))
                wall, peak = run_measured(
                    [a.cli, "document", "-q", "-S", "127.0.0.1,%d" % port, "-d", "Bench",
                     "-U", "bench", "--all", "-o", out] + extra, env=env)
            finally:
                peer.kill()
                peer.wait()
            print("%-10s round trips: %6d   wall time: %7.2f s   peak memory: %6.1f MiB"
                  % (title, round_trips(log), wall, peak))


if __name__ == "__main__":
    main()
