#!/usr/bin/env python3
"""Builds the dictionary database (an SQLite file) from its SQL text: make-dict.py SQL OUTPUT.

The build runs it; the output is written beside and then moved into place, so a failed run
leaves no half-built file.
"""
import os
import sqlite3
import sys


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: make-dict.py SQL OUTPUT")
    source, output = sys.argv[1], sys.argv[2]
    with open(source, encoding="utf-8") as f:
        script = f.read()
    os.makedirs(os.path.dirname(os.path.abspath(output)), exist_ok=True)
    partial = output + ".part"
    if os.path.exists(partial):
        os.remove(partial)
    db = sqlite3.connect(partial)
    try:
        db.executescript(script)
        db.commit()
    finally:
        db.close()
    os.replace(partial, output)


if __name__ == "__main__":
    main()
