#!/usr/bin/env python3
"""Writes a generated catalogue snapshot: N tables of C columns in schema dbo,
each with a primary key, a unique index, a foreign key to the table before it
and descriptions on the table and on every other column; plus R routines."""

import argparse
import json

TYPES = [  # (ODBC type code, type name, precision, scale, length)
    (4, "int", 0, 0, 0),
    (-9, "nvarchar", 0, 0, 100),
    (14, "decimal", 18, 2, 0),
    (16, "datetime", 0, 0, 0),
    (-7, "bit", 0, 0, 0),
]


def column(t, c):
    code, name, precision, scale, length = TYPES[c % len(TYPES)] if c else TYPES[0]
    col = {
        "COLUMN_NAME": "Id" if c == 0 else "Col%02d" % c,
        "COLUMN_DATATYPE": code,
        "COLUMN_TYPENAME": name,
        "COLUMN_ATTRIBUTES": 0 if c < 2 else 128,
        "COLUMN_PRECISION": precision,
        "COLUMN_SCALE": scale,
        "COLUMN_LENGTH": length,
        "descriptions": {"MS_Description": "Column %d of table %d." % (c, t)} if c % 2 else {},
    }
    if c % 5 == 3:
        col["default"] = "((0))"
    return col


def table(t, columns):
    name = "Table%04d" % t
    tab = {
        "name": name,
        "type_desc": "USER_TABLE",
        "descriptions": {"MS_Description": "Generated table %d, see @@Table%04d@@." % (t, max(t - 1, 0))},
        "key_columns": ["Id"],
        "columns": [column(t, c) for c in range(columns)],
        "indexes": [
            {"INDEX_NAME": "PK_%s" % name, "INDEX_TYPE": 2, "fields": ["Id"]},
            {"INDEX_NAME": "UX_%s" % name, "INDEX_TYPE": 1, "fields": ["Col01", "Col02"]},
        ],
        "foreign_keys": [],
    }
    if t > 0:
        tab["foreign_keys"].append({
            "FKEY_NAME": "FK_%s_prev" % name,
            "PKEY_TABLE_NAME": "Table%04d" % (t - 1),
            "fields": [{"COLUMN_NAME": "Col01", "PKEY_COLUMN_NAME": "Id"}],
        })
    return tab


def argument(position, name, kind, code, typename, described):
    return {
        "PARAM_NAME": name, "PARAM_POSITION": position, "PARAM_TYPE": kind,
        "PARAM_DATATYPE": code, "PARAM_TYPENAME": typename, "PARAM_PRECISION": 0,
        "PARAM_SCALE": 0, "PARAM_LENGTH": 0, "PARAM_ATTRIBUTES": 0,
        "descriptions": {"MS_Description": "Argument %s." % name} if described else {},
    }


def routine(r):
    if r % 2:
        return {
            "name": "Func%04d" % r, "ROUTINE_TYPE": "FUNCTION", "type_desc": "SQL_SCALAR_FUNCTION",
            "descriptions": {"MS_Description": "Generated function %d." % r},
            "arguments": [argument(1, "@RETURN_VALUE", 5, 4, "int", False),
                          argument(2, "@Id", 1, 4, "int", True)],
        }
    return {
        "name": "Proc%04d" % r, "ROUTINE_TYPE": "PROCEDURE", "type_desc": "SQL_STORED_PROCEDURE",
        "descriptions": {"MS_Description": "Generated procedure %d." % r},
        "arguments": [argument(1, "@RETURN_VALUE", 4, 4, "int", False),
                      argument(2, "@Id", 1, 4, "int", True),
                      argument(3, "@Name", 1, -9, "nvarchar", False),
                      argument(4, "@Result", 2, 4, "int", True)],
    }


def snapshot(tables, columns, routines):
    return {
        "format": "doxtera-catalogue", "version": 1, "server": "bench", "database": "Bench",
        "info": {"collation": "SQL_Latin1_General_CP1_CI_AS", "status": "ONLINE",
                 "version": "generated"},
        "schemas": [{
            "name": "dbo",
            "tables": [table(t, columns) for t in range(tables)],
            "views": [],
            "routines": [routine(r) for r in range(routines)],
        }],
    }


def main():
    p = argparse.ArgumentParser(description=__doc__)
    p.add_argument("output")
    p.add_argument("--tables", type=int, default=1000)
    p.add_argument("--columns", type=int, default=20)
    p.add_argument("--routines", type=int, default=0)
    a = p.parse_args()
    with open(a.output, "w", encoding="utf-8") as f:
        json.dump(snapshot(a.tables, a.columns, a.routines), f)


if __name__ == "__main__":
    main()
