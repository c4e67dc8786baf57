#!/usr/bin/env python3
"""Checks CSV files against tables with Python's own readers.

    csv_matches_table.py TABLES_JSON TABLE:CSV:FIXED[,FIXED...] ...

TABLES_JSON holds each table as the database returned it:
{"TABLE": {"columns": [names], "rows": [[values]]}}, null for NULL.

For each TABLE the CSV file must hold a header row of the table's column
names and then exactly its rows, in order: integers in decimal, floats that
read back as the same value, NULL as an empty field, text as stored, with the
trailing blanks of the FIXED columns left out. Exit 0 when all match; else
each difference is printed and the exit code is 1.
"""
import csv
import json
import sys


def expected_field(value, fixed):
    if value is None:
        return ""
    if isinstance(value, str):
        return value.rstrip(" ") if fixed else value
    return value


def matches(field, expected):
    if isinstance(expected, float):
        return float(field) == expected
    if isinstance(expected, int):
        return field == str(expected)
    return field == expected


def check(tables, table, path, fixed_columns):
    problems = []
    names = tables[table]["columns"]
    rows = tables[table]["rows"]
    with open(path, newline="", encoding="utf-8") as f:
        records = list(csv.reader(f, strict=True))
    if not records or records[0] != names:
        return ["%s: header %r, expected %r" % (table, records[:1], names)]
    if len(records) - 1 != len(rows):
        problems.append("%s: %d records, expected %d" % (table, len(records) - 1, len(rows)))
    for n, (record, row) in enumerate(zip(records[1:], rows), start=1):
        want = [expected_field(v, names[i].lower() in fixed_columns) for i, v in enumerate(row)]
        if len(record) != len(want) or not all(map(matches, record, want)):
            problems.append("%s row %d: %r, expected %r" % (table, n, record, want))
    return problems


def main(argv):
    with open(argv[1], encoding="utf-8") as f:
        db = json.load(f)
    problems = []
    for item in argv[2:]:
        table, path, fixed = item.split(":", 2)
        problems += check(db, table, path, set(filter(None, fixed.lower().split(","))))
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
