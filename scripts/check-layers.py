#!/usr/bin/env python3
"""Fails when a file includes a header of a layer above its own (in the server, of a folder it
must not know), names the main window, or, in a layer without windows, includes or declares a
widget; or when a lower layer declares a class of a feature folder.

Usage: check-layers.py [ROOT]   (default: the checkout this script lives in)
"""
import glob
import pathlib
import re
import subprocess
import sys

FEATURES = {"main", "rooms", "files", "backoffice", "microblog", "tools", "phone", "compose"}
# The program's entry point assembles every layer.
ENTRY_POINTS = {"src/shell/main.cpp"}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
SYSTEM_INCLUDE = re.compile(r"^\s*#\s*include\s+<([^>]+)>")
MAIN_WINDOW = re.compile(r"\bfrmMain\b")
# The server's folders and those each may not include: the handlers and the cluster know each
# other only through the server's assembly.
SERVER_APART = {
    "net": {"handlers", "cluster"},
    "store": {"handlers", "cluster"},
    "handlers": {"cluster"},
    "cluster": {"handlers"},
}
DECLARATION = re.compile(r"^\s*(?:class|struct)\s+(\w+)\s*;")
DEFINITION = re.compile(r"^(?:class|struct)\s+(\w+)\b[^;{]*\{", re.M)
FOLDER_SOURCES = re.compile(r"vx_folder_sources\((.*?)\)", re.S)
# Layers whose code, but for their window modules, links no widgets.
WIDGETLESS = {"shell", "link", "render"}


def window_modules(root):
    """Paths (without extension) of the window modules that the folders' CMakeLists.txt name."""
    modules = set()
    for cmake in (root / "src").glob("*/CMakeLists.txt"):
        for call in FOLDER_SOURCES.findall(cmake.read_text(encoding="utf-8")):
            words = call.split()
            if "WINDOWS" not in words:
                continue
            for word in words[words.index("WINDOWS") + 1 :]:
                if word.isupper():
                    break
                modules.add(f"src/{cmake.parent.name}/{word}")
    return modules


def widget_headers():
    """Names of the QtWidgets headers (QWidget, QDialog, ...); empty when Qt is not found."""
    places = glob.glob("/usr/include/*/qt6/QtWidgets") + glob.glob("/usr/include/qt6/QtWidgets")
    if not places:
        try:
            headers = subprocess.run(["qtpaths6", "--query", "QT_INSTALL_HEADERS"],
                                     capture_output=True, text=True, check=False).stdout.strip()
            places = glob.glob(headers + "/QtWidgets") if headers else []
        except OSError:
            places = []
    return {p.name for place in places for p in pathlib.Path(place).iterdir()}


def widgetless(path, windows):
    """True for a file whose layer links no widgets and that is no window module."""
    kind, folder = layer(path)
    if path.rsplit(".", 1)[0] in windows:
        return False
    return kind in ("server", "cli") or (kind == "src" and folder in WIDGETLESS)


def widget_include(header, quoted, windows, widgets):
    """Why including `header` brings in widgets, or None."""
    if quoted:
        if header.split("/")[0] == "platform":
            return "includes the platform layer, which links the widgets"
        if "src/" + header.rsplit(".", 1)[0] in windows:
            return "includes a window module"
        return None
    name = header[len("QtWidgets/") :] if header.startswith("QtWidgets/") else header
    return "includes a QtWidgets header" if name in widgets or header == "QtWidgets" else None


def layer(path):
    """(kind, folder) of a source file relative to the root."""
    parts = path.split("/")
    if parts[0] in ("src", "server") and len(parts) > 2:
        return (parts[0], parts[1])
    return (parts[0], None)


def lower(path):
    """True for a file of a layer below the feature folders."""
    kind, folder = layer(path)
    return kind in ("server", "cli") or (
        kind == "src" and folder in ("shell", "link", "render", "platform"))


def feature_classes(root):
    """Names of the classes and structs that the feature folders' headers define."""
    names = set()
    for folder in FEATURES:
        for header in (root / "src" / folder).glob("*.h"):
            names.update(DEFINITION.findall(header.read_text(encoding="utf-8", errors="replace")))
    return names


def forbidden(path, header):
    """Why `path` may not include `header`, or None."""
    kind, folder = layer(path)
    top = header.split("/")[0] if "/" in header else None
    if lower(path):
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
    windows = window_modules(root)
    widgets = widget_headers()
    features = feature_classes(root)
    for top in ("src", "server", "cli"):
        for file in sorted((root / top).rglob("*")):
            if file.suffix not in (".h", ".cpp"):
                continue
            rel = file.relative_to(root).as_posix()
            if rel in ENTRY_POINTS:
                continue
            text = file.read_text(encoding="utf-8", errors="replace")
            no_widgets = widgetless(rel, windows)
            below = lower(rel)
            for number, line in enumerate(text.splitlines(), 1):
                m = INCLUDE.match(line)
                if m:
                    why = forbidden(rel, m.group(1))
                    if why:
                        faults.append(f"{rel}:{number}: {why}: {m.group(1)}")
                quoted = bool(m)
                m = m or SYSTEM_INCLUDE.match(line)
                if m and no_widgets:
                    why = widget_include(m.group(1), quoted, windows, widgets)
                    if why:
                        faults.append(f"{rel}:{number}: a layer without windows {why}: "
                                      f"{m.group(1)}")
                # A record holding a pointer to a widget or a feature's object needs no header.
                d = DECLARATION.match(line)
                if d and no_widgets and d.group(1) in widgets:
                    faults.append(f"{rel}:{number}: a layer without windows declares a widget "
                                  f"class: {d.group(1)}")
                if d and below and d.group(1) in features:
                    faults.append(f"{rel}:{number}: a lower layer declares a class of a feature "
                                  f"folder: {d.group(1)}")
                if not rel.startswith("src/main/") and MAIN_WINDOW.search(line):
                    faults.append(f"{rel}:{number}: names frmMain outside src/main")
    for fault in faults:
        print(fault)
    if faults:
        print(f"check-layers: {len(faults)} fault(s)")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
