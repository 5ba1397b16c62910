"""Walks the program's's windows over AT-SPI as a screen reader does: every
control found has a name, and the main path (choose a note, enter it, open
the piano roll, move the note, open the typing guide, step) is driven by
accessibility actions alone. Usage: accessibility_walk.py PROGRAM"""
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

# Roles a user acts on or reads as a value; labels are names themselves,
# panels and fillers only hold the rest, Qt's scroll bars are read by their
# orientation and value, and images only adorn (the logo is named all the
# same).
CONTROL_ROLES = {
    "push button", "toggle button", "check box", "radio button", "combo box", "list", "list item",
    "menu item", "check menu item", "radio menu item", "text", "entry", "spin button", "slider",
    "table", "table cell", "page tab", "progress bar",
}
failures = []
# How long a call waits for its answer: long enough for a loaded machine;
# the action that opens a modal window gets none until the window closes.
ANSWER_MS = 10000
ANSWER_FOR_MODAL_MS = 1000


def wait_for(what, find, seconds=20):
    end = time.time() + seconds
    while time.time() < end:
        found = find()
        if found is not None:
            return found
        time.sleep(0.2)
    raise SystemExit(f"not found: {what}")


def nodes(node):
    """The node and everything below it, without recursion."""
    stack = [node]
    while stack:
        current = stack.pop()
        yield current
        for i in reversed(range(current.childCount)):
            child = current.getChildAtIndex(i)
            if child is not None:
                stack.append(child)


def find(root, role, name=None):
    for node in nodes(root):
        if node.getRoleName() == role and (name is None or node.name == name):
            return node
    return None


def frame(app, title):
    return wait_for(f"window {title}", lambda: next(
        (w for w in (app.getChildAtIndex(i) for i in range(app.childCount)) if w is not None and w.name == title),
        None))


def check_names(window):
    for node in nodes(window):
        parent = node.parent
        # A combo box's drop-down list is read by the combo box's name.
        if node.getRoleName() == "list" and parent.getRoleName() == "combo box":
            continue
        if node.getRoleName() in CONTROL_ROLES and not node.name.strip():
            showing = node.getState().contains(pyatspi.STATE_SHOWING)
            failures.append(f"{window.name}: a {node.getRoleName()} without a name (in {parent.getRoleName()} "
                            f"[{parent.name}]{'' if showing else ', hidden'})")


def act(node, action):
    actions = node.queryAction()
    names = [actions.getName(i) for i in range(actions.nActions)]
    if action not in names:
        raise SystemExit(f"{node.getRoleName()} [{node.name}] has no action {action}: {names}")
    actions.doAction(names.index(action))


def open_modal(app, item, title):
    """Opens a modal window from a menu item. Its own event loop holds the
    reply to the action that opened it, so the action is left unanswered."""
    pyatspi.setTimeout(ANSWER_FOR_MODAL_MS, ANSWER_FOR_MODAL_MS)
    try:
        act(item, "Press")
    except GLib.GError:
        pass
    finally:
        pyatspi.setTimeout(ANSWER_MS, ANSWER_MS)
    return frame(app, title)


def text_of(node):
    text = node.queryText()
    return text.getText(0, text.characterCount)


def expect(what, got, expected):
    if got != expected:
        failures.append(f"{what}: expected [{expected}], got [{got}]")


def main_path(app):
    main = frame(app, "Tonarik 1.5")
    check_names(main)
    # Choose 4分, then ミ and enter it, then ソ.
    pitches = find(main, "list", "音階")
    code = find(main, "text", "完成コード")
    act(find(main, "list", "音の長さ").getChildAtIndex(0), "Toggle")
    for entered, index in enumerate((2, 4), start=1):
        item = pitches.getChildAtIndex(index)
        act(item, "Toggle")
        wait_for(f"{item.name} chosen", lambda: item.getState().contains(pyatspi.STATE_SELECTED) or None)
        act(find(main, "push button", "入力"), "Press")
        wait_for(f"{entered} notes in 完成コード", lambda: len(text_of(code).split()) == entered or None)
    before = text_of(code)

    act(find(main, "menu item", "ピアノロール(R)"), "Press")
    roll = frame(app, "ピアノロール")
    check_names(roll)
    entries = wait_for("the roll's entries", lambda: find(roll, "list", "ピアノロール"))
    first = entries.getChildAtIndex(0)
    expect("the roll's first entry", first.name, "1 番目、ミ 中音域 4分")
    act(first, "Increase")
    wait_for("the moved note", lambda: text_of(code) != before or None)
    expect("the roll's first entry after its move", entries.getChildAtIndex(0).name, "1 番目、ファ 中音域 4分")
    expect("the moved entry selected", entries.getChildAtIndex(0).getState().contains(pyatspi.STATE_SELECTED), True)

    act(find(main, "menu item", "入力ガイド(G)"), "Press")
    guide = frame(app, "入力ガイド")
    check_names(guide)
    keypad = find(guide, "list", "キーパッド")
    lit = [keypad.getChildAtIndex(i).name for i in range(keypad.childCount) if "回" in keypad.getChildAtIndex(i).name]
    expect("the keypad's lit keys on the first entry", lit, ["4、1 回、1 番目"])
    act(find(guide, "push button", "次へ ▶"), "Press")
    wait_for("the guide on the second entry", lambda: find(guide, "label", "2 / 2（音符 2・休符 0）"))


def dialogs(app):
    main = frame(app, "Tonarik 1.5")
    sing_in = open_modal(app, find(main, "menu item", "歌って入力(R)..."), "歌って入力")
    check_names(sing_in)
    # Without a microphone (as under CI) a message says so instead.
    close = find(sing_in, "push button", "閉じる") or find(sing_in, "push button", "OK")
    act(close, "Press")
    # Last, since only a click on it closes it.
    check_names(open_modal(app, find(main, "menu item", "バージョン情報(V)"), "Form1"))


def main():
    program = subprocess.Popen([sys.argv[1]])
    try:
        app = wait_for("tonarik on the accessibility bus", lambda: next(
            (a for a in pyatspi.Registry.getDesktop(0) if a is not None and a.name == "tonarik"), None))
        pyatspi.setTimeout(ANSWER_MS, ANSWER_MS)
        main_path(app)
        dialogs(app)
    finally:
        program.terminate()
        program.wait(10)
    for failure in failures:
        print(failure, file=sys.stderr)
    sys.exit(1 if failures else 0)


main()
