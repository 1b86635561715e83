#!/usr/bin/env python3
"""Drives one editor under the current X display and prints its timings as JSON.

drive.py EDITOR FILE...   (EDITOR: "quillon" or "geany")

Each editor runs with a private home (and, for Geany, its own configuration folder
and instance), with its default settings. Measured with xdotool:
  startup   start without a file until its window is shown;
  open      start with FILE until the window shows it and a key typed in it stays
            (the text is loaded and the window answers keys);
  key       then one key typed at the top, until the title shows the change (undone;
            timed from the window system's events by TITLE_AFTER_KEY when given);
  end_key   Ctrl+End and one key right after that, until the title shows the
            change (what a user who goes to the end at once waits for: work the
            editor still does after opening, such as filling the class browser or
            laying out wrapped lines in idle time, is part of it);
  peak_kb   the process's peak resident memory (VmHWM) once the editor has settled
            after that (its resident memory stays put for 2 s: the class browser or
            the symbol list has filled, so that the peak counts it in every run).
"""
import json, os, shutil, subprocess, sys, tempfile, time

EDITOR, FILES = sys.argv[1], sys.argv[2:]
QUILLON = os.environ.get("QUILLON", "quillon")
TITLE_AFTER_KEY = os.environ.get("TITLE_AFTER_KEY")


def xdo(*args):
    return subprocess.run(["xdotool", *args], capture_output=True, text=True).stdout.strip()


def window_of(pid):
    ids = xdo("search", "--onlyvisible", "--pid", str(pid), "--name", ".").split()
    return ids[0] if ids else None


def title(win):
    return xdo("getwindowname", win) if win else ""


def modified(editor, text):
    return "(amended)" in text if editor == "quillon" else text.startswith("*")


def shows(editor, text, name):
    return os.path.basename(name) in text


def wait(cond, timeout, step=0.01):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        value = cond()
        if value:
            return value
        time.sleep(step)
    return None


class Run:
    def __init__(self, files):
        self.home = tempfile.mkdtemp(prefix="editor-bench-")
        env = dict(os.environ, HOME=self.home, XDG_CONFIG_HOME=self.home + "/.config",
                   XDG_CACHE_HOME=self.home + "/.cache", NO_AT_BRIDGE="1", GSETTINGS_BACKEND="memory")
        if EDITOR == "quillon":
            argv = [QUILLON, *files]
        else:
            argv = ["geany", "-c", self.home + "/geany", "-i", "-p", "-s", "-t", *files]
        self.start = time.monotonic()
        self.proc = subprocess.Popen(argv, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.win = None

    def window(self, timeout=120):
        self.win = wait(lambda: window_of(self.proc.pid), timeout)
        return self.win

    def focus(self):
        xdo("windowfocus", "--sync", self.win)

    def status_kb(self, field):
        with open(f"/proc/{self.proc.pid}/status") as status:
            for line in status:
                if line.startswith(field + ":"):
                    return int(line.split()[1])
        return None

    def peak_kb(self):
        return self.status_kb("VmHWM")

    def settle(self, quiet=2.0, timeout=120):
        """Waits until the resident memory stays within 1 MB for quiet seconds."""
        end = time.monotonic() + timeout
        last, since = self.status_kb("VmRSS"), time.monotonic()
        while time.monotonic() < end:
            time.sleep(0.1)
            now = self.status_kb("VmRSS")
            if now is None or last is None or abs(now - last) > 1024:
                last, since = now, time.monotonic()
            elif time.monotonic() - since >= quiet:
                return True
        return False

    def close(self):
        self.proc.kill()
        self.proc.wait()
        shutil.rmtree(self.home, ignore_errors=True)


def ready_for_keys(run, name, timeout=600):
    """Seconds from the start until a typed key stays in the shown file."""
    if not run.window(timeout) or not wait(lambda: shows(EDITOR, title(run.win), name), timeout):
        return None
    run.focus()
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        typed = time.monotonic()
        xdo("key", "--clearmodifiers", "x")
        if wait(lambda: modified(EDITOR, title(run.win)), 5, 0.005):
            done = time.monotonic()
            # A load still running would replace the text and drop the mark.
            time.sleep(0.3)
            if modified(EDITOR, title(run.win)):
                return done - run.start
        time.sleep(0.05)
    return None


def startup():
    run = Run([])
    try:
        ok = run.window(60)
        return time.monotonic() - run.start if ok else None
    finally:
        run.close()


def key_until_marked(run, key):
    """Seconds from typing key until the title shows the change. With the timer built
    next to the editor (TITLE_AFTER_KEY), the window system's own property-change
    event marks the end; otherwise the title is polled through xdotool, whose start-up
    (tens of milliseconds per call) then dominates the figure for both editors."""
    if TITLE_AFTER_KEY:
        mark = ["--contains", "(amended)"] if EDITOR == "quillon" else ["--prefix", "*"]
        out = subprocess.run([TITLE_AFTER_KEY, run.win, key, *mark, "60"],
                             capture_output=True, text=True)
        return float(out.stdout) if out.returncode == 0 else None
    start = time.monotonic()
    xdo("key", "--clearmodifiers", key)
    return time.monotonic() - start if wait(lambda: modified(EDITOR, title(run.win)), 60, 0.005) else None


def open_and_end(name):
    run = Run([name])
    try:
        opened = ready_for_keys(run, name)
        if opened is None:
            return {"open": None}
        undo = lambda: (xdo("key", "--clearmodifiers", "ctrl+z"),
                        wait(lambda: not modified(EDITOR, title(run.win)), 30))
        undo()
        time.sleep(0.2)
        key = key_until_marked(run, "k")
        undo()
        time.sleep(0.2)
        start = time.monotonic()
        xdo("key", "--clearmodifiers", "ctrl+End", "y")
        changed = wait(lambda: modified(EDITOR, title(run.win)), 600, 0.005)
        end_key = time.monotonic() - start if changed else None
        run.settle()
        return {"open": opened, "key": key, "end_key": end_key, "peak_kb": run.peak_kb()}
    finally:
        run.close()


def median(values):
    values = sorted(v for v in values if v is not None)
    return values[len(values) // 2] if values else None


result = {"startup": median([startup() for _ in range(3)])}
for name in FILES:
    result[name] = open_and_end(name)
print(json.dumps(result))
