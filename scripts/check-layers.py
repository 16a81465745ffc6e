#!/usr/bin/env python3
"""Fails when a file includes a header of a layer above its own (in the server, of a folder it
must not know), or names the main window.

Usage: check-layers.py [ROOT]   (default: the checkout this script lives in)
"""
import pathlib
import re
import sys

FEATURES = {"main", "rooms", "files", "backoffice", "microblog", "tools", "phone", "compose"}
# The program's entry point assembles every layer.
ENTRY_POINTS = {"src/shell/main.cpp"}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
MAIN_WINDOW = re.compile(r"\bfrmMain\b")
# The server's folders and those each may not include: the handlers and the cluster know each
# other only through the server's assembly.
SERVER_APART = {
    "net": {"handlers", "cluster"},
    "store": {"handlers", "cluster"},
    "handlers": {"cluster"},
    "cluster": {"handlers"},
}


def layer(path):
    """(kind, folder) of a source file relative to the root."""
    parts = path.split("/")
    if parts[0] in ("src", "server") and len(parts) > 2:
        return (parts[0], parts[1])
    return (parts[0], None)


def forbidden(path, header):
    """Why `path` may not include `header`, or None."""
    kind, folder = layer(path)
    top = header.split("/")[0] if "/" in header else None
    if kind in ("server", "cli") or (kind == "src" and folder in ("shell", "link", "render", "platform")):
        if top in FEATURES:
            return "a lower layer includes a feature folder"
    if kind == "src" and folder in FEATURES and folder != "main" and top == "main":
        return "a feature folder includes the main window's folder"
    if kind == "src" and folder == "microblog" and top == "rooms":
        return "microblog includes rooms"
    if kind == "server" and top in SERVER_APART.get(folder, ()):
        return f"server/{folder} includes server/{top}"
    if kind == "src" and folder == "compose" and top in FEATURES - {"compose"}:
        return "the shared compose pieces include a feature folder"
    return None


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent)
    faults = []
    for top in ("src", "server", "cli"):
        for file in sorted((root / top).rglob("*")):
            if file.suffix not in (".h", ".cpp"):
                continue
            rel = file.relative_to(root).as_posix()
            if rel in ENTRY_POINTS:
                continue
            text = file.read_text(encoding="utf-8", errors="replace")
            for number, line in enumerate(text.splitlines(), 1):
                m = INCLUDE.match(line)
                if m:
                    why = forbidden(rel, m.group(1))
                    if why:
                        faults.append(f"{rel}:{number}: {why}: {m.group(1)}")
                if not rel.startswith("src/main/") and MAIN_WINDOW.search(line):
                    faults.append(f"{rel}:{number}: names frmMain outside src/main")
    for fault in faults:
        print(fault)
    if faults:
        print(f"check-layers: {len(faults)} include(s) point up")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
