#!/usr/bin/env python3
"""Fails when a class or struct name is defined at namespace scope in more than one file.

Two programs that each define a name may one day be linked together, or one program may be
linked with both: the linker then keeps one of the two definitions for both.
Usage: check-names.py [ROOT]   (default: the checkout this script lives in)
"""
import collections
import pathlib
import re
import sys

# clang-format keeps namespace contents unindented, so a definition at column 0 is at namespace
# scope and an indented one is nested in a class or function.
DEFINITION = re.compile(r"^(?:class|struct)\s+(?:\[\[\w+\]\]\s*)?([A-Za-z_]\w*)\b(?:\s+final)?\s*(?::[^:;{][^;{]*)?\{",
                        re.M)


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent)
    places = collections.defaultdict(set)
    for top in ("src", "server", "cli", "tests", "bench"):
        for file in sorted((root / top).rglob("*")):
            if file.suffix in (".h", ".cpp"):
                text = file.read_text(encoding="utf-8", errors="replace")
                for name in DEFINITION.findall(text):
                    places[name].add(file.relative_to(root).as_posix())
    clashes = {name: files for name, files in places.items() if len(files) > 1}
    for name, files in sorted(clashes.items()):
        print(f"{name}: defined in {', '.join(sorted(files))}")
    return 1 if clashes else 0


if __name__ == "__main__":
    sys.exit(main())
