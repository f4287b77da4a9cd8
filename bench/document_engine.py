#!/usr/bin/env python3
"""Documents a generated database (default 300 tables of 12 columns, each
with a foreign key to the one before, a description, a check constraint and
a trigger per table, and for every fifth table a view over it and a
procedure reading the view) on a real SQL Server-compatible server with
doxtera-cli end to end: reading the schema in a few statements and per
object, each without and with --details.  The server is the one
DOXTERA_TEST_SERVER names ("host,port user password"), else the engine of
the kit in ../shared/babelfish, started on its own port and stopped after.
Prints round trips (requests the driver sent, from its protocol trace),
wall time and peak memory of each."""

import argparse
import os
import re
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from measure import run_measured  # noqa: E402

KIT = os.path.join(HERE, "..", "..", "shared", "babelfish")
PORT = 14380
DATABASE = "DoxteraBench"


def tsql(server, user, password, script):
    host, port = server.split(",")
    subprocess.run(["tsql", "-H", host, "-p", port, "-U", user, "-P", password, "-o", "q"],
                   input=script, text=True, check=True, stdout=subprocess.DEVNULL,
                   env=dict(os.environ, TDSVER="7.4"))


def generated(tables, columns):
    lines = ["IF DB_ID(N'%s') IS NOT NULL DROP DATABASE %s" % (DATABASE, DATABASE), "go",
             "CREATE DATABASE %s" % DATABASE, "go", "USE %s" % DATABASE, "go"]
    for t in range(tables):
        cols = ["Id int NOT NULL PRIMARY KEY"]
        if t:
            cols.append("PrevId int NULL REFERENCES dbo.T%04d (Id)" % (t - 1))
        cols += ["C%02d nvarchar(40) NULL" % c for c in range(columns - len(cols))]
        cols.append("CONSTRAINT CK_T%04d CHECK (Id >= 0)" % t)
        lines += ["CREATE TABLE dbo.T%04d (%s)" % (t, ", ".join(cols)),
                  "EXEC sp_addextendedproperty N'MS_Description', N'Table %d', N'schema', "
                  "N'dbo', N'table', N'T%04d'" % (t, t), "go",
                  "CREATE TRIGGER dbo.TR_T%04d ON dbo.T%04d AFTER INSERT AS RETURN" % (t, t), "go"]
        if t % 5 == 0:
            lines += ["CREATE VIEW dbo.V%04d AS SELECT Id FROM dbo.T%04d" % (t, t), "go",
                      "CREATE PROCEDURE dbo.P%04d AS SELECT Id FROM dbo.V%04d" % (t, t), "go"]
    return "\n".join(lines) + "\n"


def requests(trace):
    # A request's last packet: SQL batch (1) or RPC (3) with the end-of-message bit.
    pattern = re.compile(r"^0000 0[13] [0-9a-f][13579bdf] ")
    with open(trace, encoding="latin-1") as f:
        return sum(1 for line in f if pattern.match(line))


def main():
    p = argparse.ArgumentParser(description=__doc__)
    p.add_argument("--cli", default=os.path.join(HERE, "..", "build", "bin", "doxtera-cli"))
    p.add_argument("--tables", type=int, default=300)
    p.add_argument("--columns", type=int, default=12)
    p.add_argument("--set-based-only", action="store_true",
                   help="leave out the per-object runs (minutes on a large database)")
    p.add_argument("--compare", metavar="CLI",
                   help="a second doxtera-cli (say, the build before a change) that makes each run "
                        "too, on the same database, after the first")
    a = p.parse_args()
    named = os.environ.get("DOXTERA_TEST_SERVER")
    started = False
    if named:
        server, user, password = named.split()
    else:
        line = subprocess.run(["bash", os.path.join(KIT, "start.sh"), str(PORT)], check=True,
                              capture_output=True, text=True).stdout.split()
        server, user, password = line
        started = True
    try:
        tsql(server, user, password, generated(a.tables, a.columns))
        print("server: %s; %d tables of %d columns" % (server, a.tables, a.columns))
        with tempfile.TemporaryDirectory() as work:
            # The first run after the schema is made also waits for the
            # engine's own upkeep; a warm-up run keeps that out of the figures.
            runs = [("set-based", []), ("set-based, details", ["--details"]),
                    ("per object", ["--per-object-reads"]),
                    ("per object, details", ["--per-object-reads", "--details"])]
            runs = [("warm-up", [])] + runs[:2 if a.set_based_only else 4]
            clis = [("", a.cli)] + ([(" (compared)", a.compare)] if a.compare else [])
            for title, extra in runs:
                for label, cli in clis:
                    name = re.sub(r"\W+", "-", title + label)
                    trace = os.path.join(work, name + ".trace")
                    env = dict(os.environ, DOXTERA_PASSWORD=password, TDSDUMP=trace)
                    wall, peak = run_measured(
                        [cli, "document", "-q", "-S", server, "-d", DATABASE, "-U", user, "--all",
                         "-o", os.path.join(work, name)] + extra, env=env)
                    print("%-32s round trips: %6d   wall time: %7.2f s   peak memory: %6.1f MiB"
                          % (title + label, requests(trace), wall, peak))
        tsql(server, user, password, "DROP DATABASE %s\ngo\n" % DATABASE)
    finally:
        if started:
            subprocess.run(["bash", os.path.join(KIT, "stop.sh"), str(PORT)], check=False)


if __name__ == "__main__":
    main()
