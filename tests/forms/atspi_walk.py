#!/usr/bin/python3
"""Walks one program's windows over the accessibility bus as a screen reader does.

    atspi_walk.py PID TITLE...

Prints one line per problem: a window that is not a frame, dialog or window, a window without its
title as its name, a control without a name, or one of the TITLEs not found among the program's
windows. Exits 0 when there is none, 1 otherwise, 2 when the program is not on the bus.
"""

import sys
import time

import pyatspi

WINDOWS = {pyatspi.ROLE_FRAME, pyatspi.ROLE_DIALOG, pyatspi.ROLE_WINDOW}
CONTROLS = {
    pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_TOGGLE_BUTTON, pyatspi.ROLE_CHECK_BOX,
    pyatspi.ROLE_RADIO_BUTTON, pyatspi.ROLE_COMBO_BOX, pyatspi.ROLE_PASSWORD_TEXT,
    pyatspi.ROLE_SPIN_BUTTON, pyatspi.ROLE_SLIDER, pyatspi.ROLE_LIST, pyatspi.ROLE_TABLE,
    pyatspi.ROLE_TREE, pyatspi.ROLE_TREE_TABLE, pyatspi.ROLE_PAGE_TAB, pyatspi.ROLE_MENU_ITEM,
    pyatspi.ROLE_CHECK_MENU_ITEM,
}
# Named as a whole; their cells carry data. Web documents are the browser's own tree.
LEAVES = {
    pyatspi.ROLE_LIST, pyatspi.ROLE_TABLE, pyatspi.ROLE_TREE, pyatspi.ROLE_TREE_TABLE,
    pyatspi.ROLE_COMBO_BOX, pyatspi.ROLE_DOCUMENT_WEB, pyatspi.ROLE_DOCUMENT_FRAME,
}


def program(pid):
    for _ in range(100):
        for app in pyatspi.Registry.getDesktop(0):
            try:
                if app is not None and app.get_process_id() == pid:
                    return app
            except Exception:
                continue
        time.sleep(0.2)
    return None


def is_control(node, role):
    if role in CONTROLS:
        return True
    # Labels are text too; only what the user types into counts.
    return role == pyatspi.ROLE_TEXT and node.getState().contains(pyatspi.STATE_EDITABLE)


def walk(node, window, problems, depth=0):
    if depth > 40:
        return
    for child in node:
        if child is None:
            continue
        state = child.getState()
        if not state.contains(pyatspi.STATE_SHOWING):
            continue
        role = child.getRole()
        if is_control(child, role) and not (child.name or "").strip():
            problems.append("%s: unnamed %s" % (window, child.getRoleName()))
        if role not in LEAVES:
            walk(child, window, problems, depth + 1)


def main():
    pid = int(sys.argv[1])
    expected = sys.argv[2:]
    app = program(pid)
    if app is None:
        print("program %d is not on the accessibility bus" % pid)
        return 2
    problems = []
    titles = []
    for window in app:
        if window is None:
            continue
        role = window.getRole()
        name = window.name or ""
        titles.append(name)
        if role not in WINDOWS:
            problems.append("%r: a %s, not a window" % (name, window.getRoleName()))
        if not name.strip():
            problems.append("a %s without a name" % window.getRoleName())
        walk(window, name, problems)
    for title in expected:
        if title not in titles:
            problems.append("%r not among the windows %r" % (title, titles))
    for line in problems:
        print(line)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
