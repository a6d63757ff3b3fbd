#!/usr/bin/python3
"""Random input for a running Padwell, through xdotool on its X server.

Usage:
  monkey.py play PID MAIN_WINDOW SECONDS SEED LOG
      For SECONDS, sends random keys, clicks, drags and wheel turns to the windows of
      process PID: the main window, workbook windows, message and input boxes (answered
      at random), menus. Every action is written to LOG.
  monkey.py rest PID MAIN_WINDOW LOG
      Brings the program to rest: answers every box (a count of 1, the default button),
      closes menus and cancels every block prompt, until nothing has come up for a while.

Only windows of PID are ever aimed at, and a key is sent only while the keyboard is with
one of them: each key's window is given the focus first (there is no window manager). File dialogs (any window
of PID whose title is none of the program's) get Escape and nothing else, so that the
program never touches a file the test did not give it. The same seed makes the same
choices; what they meet depends on how fast the program answers, so a replay follows
the same path only as long as the timing does.

Exit codes: 0 done, 1 the rest did not come, 3 the program ended (the caller, its
parent, says how).
"""

import os
import random
import subprocess
import sys
import time

KEYS = ["Return", "Escape", "Tab", "shift+Tab", "space", "Up", "Down", "Left", "Right",
        "shift+Down", "shift+Right", "Prior", "Next", "Home", "End", "ctrl+Home", "ctrl+End",
        "Delete", "BackSpace", "F8", "shift+F8", "F2", "F10", "Menu", "a", "1", "0",
        "ctrl+a", "ctrl+c", "ctrl+v", "ctrl+z", "ctrl+s", "ctrl+shift+s", "ctrl+w",
        "alt+f", "alt+c", "alt+y", "alt+n"]
# Short texts: a count typed from them stays small enough for quick runs.
TYPED = "0123abcxyzAB:$!-. "
BOX_ANSWERS = ["Return", "Escape", "Tab", "space", "click", "type"]
# The prompt bar's shade, over the grid of a workbook window while it asks for a block.
PROMPT_SHADE = (222, 235, 250)


class Gone(Exception):
    """The program is no longer running."""


class Monkey:
    def __init__(self, pid, main, log, seed=0):
        self.pid = pid
        self.main = main
        self.rng = random.Random(seed)
        self.log = open(log, "a", buffering=1)
        self.started = time.monotonic()
        self.count = 0
        self.known = {}  # window id -> (kind, x, y, width, height)

    def xdo(self, *args):
        try:
            result = subprocess.run(["xdotool", *map(str, args)], capture_output=True, text=True,
                                    timeout=20)
        except subprocess.TimeoutExpired:
            self.check_running()
            raise
        return result.stdout

    def check_running(self):
        try:
            with open("/proc/%d/stat" % self.pid) as stat:
                if stat.read().rsplit(")", 1)[1].split()[0] != "Z":
                    return
        except OSError:
            pass
        raise Gone()

    def note(self, text):
        self.count += 1
        self.log.write("%8.2f #%d %s\n" % (time.monotonic() - self.started, self.count, text))

    def windows(self):
        """The program's windows, lowest first, each as (id, kind, x, y, width, height)."""
        self.check_running()
        found = []
        for line in self.xdo("search", "--onlyvisible", "--pid", self.pid).split():
            window = int(line)
            if window not in self.known:
                title = self.xdo("getwindowname", window).rstrip("\n")
                shape = dict(part.split("=") for part in
                             self.xdo("getwindowgeometry", "--shell", window).split())
                if not shape:
                    continue  # gone in between
                self.known[window] = (self.kind(window, title), int(shape["X"]), int(shape["Y"]),
                                      int(shape["WIDTH"]), int(shape["HEIGHT"]))
                self.note("%s %d appeared: %r" % (self.known[window][0], window, title))
            found.append((window, *self.known[window]))
        return found

    def kind(self, window, title):
        if window == self.main:
            return "main"
        if title in ("Padwell", "Application Error"):
            return "box"
        if title.endswith(" - Padwell"):
            return "book"
        if title == "padwell":
            return "popup"  # menus and tips
        return "foreign"

    def describe(self, window):
        return "%s %d" % (self.known[window][0], window)

    def point(self, window, x, y):
        self.xdo("mousemove", "--window", window, x, y)

    def focus(self, window, x, y):
        """Points at (x, y) in window and gives it the keyboard; False unless the keyboard
        is then with a window of the program (a menu may hold it, or a new window)."""
        self.xdo("mousemove", "--window", window, x, y, "windowfocus", window)
        focused = self.xdo("getwindowfocus").strip()
        if focused.isdigit() and (int(focused) in self.known or
                                  int(focused) in (w[0] for w in self.windows())):
            return True
        self.note("nothing typed: the keyboard is with window %s, none of the program's" % focused)
        return False

    def key(self, window, x, y, *keys):
        if self.focus(window, x, y):
            self.xdo("key", "--delay", 30, *keys)

    def type_text(self, window, x, y, text):
        if self.focus(window, x, y):
            self.xdo("type", "--delay", 30, text)

    def escape_foreign(self, found):
        window, _, _, _, width, _ = [w for w in found if w[1] == "foreign"][-1]
        self.note("Escape to %s" % self.describe(window))
        self.xdo("windowraise", window)
        self.key(window, width // 2, 5, "Escape")

    # The random part.

    def spot(self, width, height):
        return self.rng.randrange(max(width, 1)), self.rng.randrange(max(height, 1))

    def answer_box(self, window, width, height):
        answer = self.rng.choice(BOX_ANSWERS)
        x, y = self.spot(width, height)
        self.xdo("windowraise", window)
        if answer == "click":
            self.note("click at (%d,%d) in %s" % (x, y, self.describe(window)))
            self.point(window, x, y)
            self.xdo("click", 1)
        elif answer == "type":
            # Mostly a count, which ends the count prompt's asking again.
            letters = "0123" if self.rng.random() < 0.7 else TYPED
            text = "".join(self.rng.choice(letters) for _ in range(self.rng.randint(1, 2)))
            self.note("type %r in %s" % (text, self.describe(window)))
            self.type_text(window, x, y, text)
        else:
            self.note("%s to %s" % (answer, self.describe(window)))
            self.key(window, x, y, answer)

    def act(self, window, kind, width, height):
        x, y = self.spot(width, height)
        if kind != "popup":
            self.xdo("windowraise", window)
        where = "(%d,%d) in %s" % (x, y, self.describe(window))
        action = self.rng.choices(
            ["click", "double", "right", "middle", "drag", "wheel", "key", "type"],
            [25, 5, 5, 2, 10, 15, 28, 10])[0]
        if action in ("click", "double", "right", "middle"):
            button = {"right": 3, "middle": 2}.get(action, 1)
            repeat = 2 if action == "double" else 1
            self.note("%s at %s" % (action, where))
            self.point(window, x, y)
            self.xdo("click", "--repeat", repeat, "--delay", 80, button)
        elif action == "drag":
            # The end may lie a little outside: a held button there scrolls a grid.
            to_x = self.rng.randrange(-40, width + 40)
            to_y = self.rng.randrange(-40, height + 40)
            self.note("drag from %s to (%d,%d)" % (where, to_x, to_y))
            self.point(window, x, y)
            self.xdo("mousedown", 1)
            try:
                for step in range(1, 5):
                    self.point(window, x + (to_x - x) * step // 4, y + (to_y - y) * step // 4)
                    time.sleep(0.03)
            finally:
                self.xdo("mouseup", 1)
        elif action == "wheel":
            button = self.rng.choice([4, 5, 5, 6, 7])
            repeat = self.rng.randint(1, 5)
            self.note("wheel %d x%d at %s" % (button, repeat, where))
            self.point(window, x, y)
            self.xdo("click", "--repeat", repeat, "--delay", 40, button)
        elif action == "key":
            key = self.rng.choice(KEYS)
            self.note("key %s at %s" % (key, where))
            self.key(window, x, y, key)
        else:
            text = "".join(self.rng.choice(TYPED) for _ in range(self.rng.randint(1, 3)))
            self.note("type %r at %s" % (text, where))
            self.type_text(window, x, y, text)

    def play(self, seconds, seed):
        self.note("random input for %g s, seed %d" % (seconds, seed))
        end = time.monotonic() + seconds
        actions = 0
        while time.monotonic() < end:
            found = self.windows()
            if not found:
                time.sleep(0.1)
                continue
            actions += 1
            if any(w[1] == "foreign" for w in found):
                self.escape_foreign(found)
            else:
                boxes = [w for w in found if w[1] == "box"]
                popups = [w for w in found if w[1] == "popup"]
                if popups and self.rng.random() < 0.6:
                    window, kind, _, _, width, height = popups[-1]
                    self.act(window, kind, width, height)
                elif boxes and self.rng.random() < 0.7:
                    window, _, _, _, width, height = boxes[-1]
                    self.answer_box(window, width, height)
                else:
                    window, kind, _, _, width, height = self.rng.choice(found)
                    self.act(window, kind, width, height)
            time.sleep(self.rng.uniform(0.01, 0.08))
        self.note("time is up")
        print("%d random actions in %g s" % (actions, seconds))

    # Coming to rest.

    def prompting(self, window):
        """True while the workbook window shows the block prompt's bar."""
        self.xdo("windowraise", window)
        shot = subprocess.run(["import", "-window", str(window), "-crop", "1x1+3+40", "txt:-"],
                              capture_output=True, text=True, timeout=20).stdout
        return ("(%d,%d,%d)" % PROMPT_SHADE) in shot.replace(" ", "")

    def rest(self, seconds=180, quiet_for=5.0):
        self.note("bringing the program to rest")
        end = time.monotonic() + seconds
        quiet_since = time.monotonic()
        while time.monotonic() < end:
            found = self.windows()
            boxes = [w for w in found if w[1] == "box"]
            popups = [w for w in found if w[1] == "popup"]
            prompts = [w for w in found if w[1] == "book" and self.prompting(w[0])]
            if any(w[1] == "foreign" for w in found):
                self.escape_foreign(found)
            elif popups:
                window, _, _, _, width, height = popups[-1]
                self.note("Escape to %s" % self.describe(window))
                self.key(window, width // 2, height // 2, "Escape")
            elif boxes:
                window, _, _, _, width, height = boxes[-1]
                self.note("ctrl+a, 1, Return to %s" % self.describe(window))
                self.xdo("windowraise", window)
                self.key(window, width // 2, 5, "ctrl+a")
                self.type_text(window, width // 2, 5, "1")
                self.key(window, width // 2, 5, "Return")
            elif prompts:
                window = prompts[-1][0]
                self.note("Escape to the block prompt of %s" % self.describe(window))
                self.key(window, 400, 300, "Escape")
            elif time.monotonic() - quiet_since >= quiet_for:
                self.note("at rest")
                return True
            else:
                time.sleep(0.25)
                continue
            quiet_since = time.monotonic()
            time.sleep(0.2)
        self.note("no rest within %d s" % seconds)
        return False


def main():
    if len(sys.argv) < 2 or sys.argv[1] not in ("play", "rest"):
        sys.exit(__doc__)
    try:
        if sys.argv[1] == "play" and len(sys.argv) == 7:
            pid, main_window, seconds, seed, log = sys.argv[2:]
            Monkey(int(pid), int(main_window), log, int(seed)).play(float(seconds), int(seed))
            return 0
        if sys.argv[1] == "rest" and len(sys.argv) == 5:
            pid, main_window, log = sys.argv[2:]
            return 0 if Monkey(int(pid), int(main_window), log).rest() else 1
    except Gone:
        return 3
    sys.exit(__doc__)


if __name__ == "__main__":
    sys.exit(main())
