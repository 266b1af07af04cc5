#!/usr/bin/env python3
"""The progress line of pelk-split, seen in a real terminal (tmux).

    PELK_SPLIT=path/to/pelk-split python3 progress_test.py

Each case starts pelk-split in a terminal of its own tmux server and reads
the screen while the split runs. A screen is judged only while pelk-split
stands still (SIGSTOP): a drawing half made, or one the terminal has not
caught up with, is never taken for the program's answer, however fast or
slow the machine is.
"""
import fcntl
import os
import re
import shlex
import shutil
import signal
import subprocess
import struct
import sys
import tempfile
import termios
import time
import unicodedata
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pelk_split_test import BINARY, RUNNER  # noqa: E402
from safety_test import survey  # noqa: E402

# The figures, fullest first; a narrow terminal gets fewer of them.
FIGURES = (r"\d{1,3}%(?:  \d+(?:\.\d)? / (?P<whole>\d+(?:\.\d)?) MB)? +\d+\.\d MB/s +\d+ outputs?"
           r"(?:  \d+(?::\d\d){1,2} left)?")
PROGRESS = re.compile(r"line\.raw +" + FIGURES + "$")
# Over the 4 MB from which the progress is shown, and long enough for its
# first drawing (250 ms after the start) even in a fast build: 30 MB.
BLOCKS_PER_KEY = 36000
BIG_RAW = survey(keys=3, blocks_per_key=BLOCKS_PER_KEY)
BIG_RAW_BLOCKS = 3 * (1 + BLOCKS_PER_KEY)
# The line is drawn again when 250 ms have passed since its last drawing and
# the split reads on: held stopped longer than that, pelk-split draws at its
# next read.
PAST_THE_REDRAW = 0.3
DEADLINE = 300


def display_columns(text):
    """Columns a terminal gives `text`: two for wide East Asian characters."""
    return sum(2 if unicodedata.east_asian_width(c) in "WF" else 1 for c in text)


def rows_of(screen):
    return [row.rstrip() for row in screen.splitlines() if row.strip()]


class SplitInTerminal:
    """pelk-split running in a tmux terminal, which a test stops to look at
    the screen and lets go on."""

    def __init__(self, test, redirections, args, columns):
        self.test = test
        self.pid_file = os.path.join(test.folder, "pid")
        self.status_file = os.path.join(test.folder, "status")
        for made in (self.pid_file, self.status_file):
            if os.path.exists(made):
                os.remove(made)
        # The shell notes pelk-split's pid, as exec keeps it, and stops
        # itself before it becomes pelk-split.
        command = ("sh -c 'echo $$ > %s; kill -STOP $$; exec \"$0\" \"$@\"' %s %s %s; "
                   "echo $? > %s; exec sleep 600") % (
            shlex.quote(self.pid_file), shlex.quote(BINARY), " ".join(map(shlex.quote, args)),
            redirections, shlex.quote(self.status_file))
        test.tmux("new-session", "-d", "-x", str(columns), "-y", "40", "-c", test.folder, command)
        self.deadline = time.monotonic() + DEADLINE
        self.pid = int(self.wait_for_file(self.pid_file, "pelk-split did not start"))
        self.screens = []  # every screen seen
        self.hold_until_reading()

    def stopped(self):
        with open("/proc/%d/stat" % self.pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0] == "T"

    def reading(self):
        """Whether pelk-split has a raw file open: its progress line's clock
        runs from before that."""
        folder = "/proc/%d/fd" % self.pid
        try:
            return any(os.readlink(os.path.join(folder, fd)).endswith(".raw")
                       for fd in os.listdir(folder))
        except OSError:
            return False

    def hold_until_reading(self):
        """Lets pelk-split go until it reads, and stops it again past the
        redraw: its first drawing comes at its next read, however fast the
        machine, with all but the first pieces of the file still to read."""
        while not self.stopped():
            self.test.assertLess(time.monotonic(), self.deadline, "the shell did not stop")
            time.sleep(0.01)
        self.go_on()
        while not self.reading() and not self.ended():
            self.test.assertLess(time.monotonic(), self.deadline, "pelk-split read nothing")
        if not self.ended():
            os.kill(self.pid, signal.SIGSTOP)
            time.sleep(PAST_THE_REDRAW)

    def wait_for_file(self, path, why):
        while not os.path.exists(path) or os.path.getsize(path) == 0:
            self.test.assertLess(time.monotonic(), self.deadline, why)
            time.sleep(0.02)
        with open(path) as f:
            return f.read()

    def ended(self):
        return os.path.exists(self.status_file) and os.path.getsize(self.status_file) > 0

    def screen(self):
        self.screens.append(self.test.tmux("capture-pane", "-p"))
        return self.screens[-1]

    def stop(self):
        """Stops pelk-split, and returns the screen once the terminal has
        shown all it wrote; None when it has ended."""
        try:
            os.kill(self.pid, signal.SIGSTOP)
            while not self.stopped():
                self.test.assertLess(time.monotonic(), self.deadline, "pelk-split did not stop")
        except (ProcessLookupError, FileNotFoundError):
            return None
        return self.settled_screen()

    def settled_screen(self):
        """The screen once tmux shows the same twice in a row: all that the
        stopped pelk-split wrote."""
        shown, again = None, self.screen()
        while shown != again:
            shown, again = again, self.screen()
        return shown

    def columns(self):
        """The width pelk-split finds when it asks its terminal."""
        tty = os.open("/proc/%d/fd/2" % self.pid, os.O_RDONLY | os.O_NOCTTY)
        try:
            size = fcntl.ioctl(tty, termios.TIOCGWINSZ, bytes(8))
        finally:
            os.close(tty)
        return struct.unpack("HHHH", size)[1]

    def resize(self, columns):
        """Resizes the terminal of the stopped pelk-split; returns the rows
        of the screen once pelk-split would find the new width (tmux passes
        it on in its own time). The line drawn last is wrapped there, its
        start maybe scrolled off."""
        self.test.tmux("resize-window", "-x", str(columns))
        while self.columns() != columns:
            self.test.assertLess(time.monotonic(), self.deadline, "the terminal kept its width")
            time.sleep(0.02)
        return rows_of(self.settled_screen())

    def go_on(self):
        try:
            os.kill(self.pid, signal.SIGCONT)
        except ProcessLookupError:
            pass  # it has ended

    def drawing(self, like=PROGRESS, unlike=()):
        """Waits for a screen with a row that matches `like` (None: any
        row) other than the rows `unlike` of an earlier screen, and returns
        its rows with pelk-split stopped on it. pelk-split runs in short
        slices, each looked at stopped: however slow the terminal or busy
        the machine, it reads little of the file between two looks."""
        def wanted(screen):
            rows = rows_of(screen)
            return (any(like.match(row) for row in rows) if like else rows) and \
                rows != list(unlike)

        while True:
            self.test.assertFalse(self.ended(), ("the split ended before a drawing", like,
                                                 unlike, self.screens[-1:]))
            self.test.assertLess(time.monotonic(), self.deadline, "no drawing")
            self.go_on()
            time.sleep(0.01)
            screen = self.stop()
            if screen is not None and wanted(screen):
                return rows_of(screen)

    def held_past_the_redraw(self):
        """Lets pelk-split go on once its next read will draw the line."""
        time.sleep(PAST_THE_REDRAW)
        self.go_on()

    def end(self):
        """Waits for the end; returns the last screen's rows and the exit
        status."""
        self.go_on()
        while not self.ended():
            self.test.assertLess(time.monotonic(), self.deadline, "the split did not end")
            self.screen()
            time.sleep(0.05)
        with open(self.status_file) as f:
            status = int(f.read())
        return [line.rstrip() for line in self.screen().splitlines()], status


@unittest.skipIf(RUNNER, "a POSIX terminal")
@unittest.skipUnless(shutil.which("tmux"), "needs tmux")
class ProgressLineTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="pelk-progress-")
        self.addCleanup(shutil.rmtree, self.folder, True)
        with open(os.path.join(self.folder, "line.raw"), "wb") as out:
            out.write(BIG_RAW)
        self.new_server(self._testMethodName)

    def new_server(self, name):
        # A server of its own per case: the last case's may still be exiting.
        self.server = "pelk-progress-%d-%s" % (os.getpid(), name)
        self.addCleanup(subprocess.run, ["tmux", "-L", self.server, "kill-server"],
                        stderr=subprocess.DEVNULL, check=False)

    def tmux(self, *args):
        return subprocess.run(["tmux", "-L", self.server] + list(args), check=True,
                              stdout=subprocess.PIPE).stdout.decode("utf-8", "replace")

    def start(self, redirections, *args, columns=100):
        split = SplitInTerminal(self, redirections, args, columns)
        self.addCleanup(split.go_on)  # never left stopped by a failed assertion
        return split

    def test_drawn_while_the_split_runs_and_erased_at_its_end(self):
        split = self.start(">out.txt", "line.raw")
        first = split.drawing()
        split.held_past_the_redraw()
        split.drawing(unlike=first)
        last, status = split.end()
        self.assertEqual(status, 0)
        self.assertEqual([line for line in last if line], [], "the progress line was left")
        with open(os.path.join(self.folder, "out.txt")) as f:
            self.assertEqual(f.read().splitlines()[-1], "discarded 0 block(s).")

    def test_status_lines_on_the_same_terminal_stay_whole(self):
        split = self.start("", "line.raw")
        split.drawing()
        last, status = split.end()
        self.assertEqual(status, 0)
        self.assertEqual([line for line in last if line],
                         ["Open file OK!", "============", "split block(s) to file:CR100.raw",
                          "split block(s) to file:CR101.raw", "split block(s) to file:CR102.raw",
                          "============", "Found %d block(s)." % BIG_RAW_BLOCKS,
                          "copied %d block(s)." % BIG_RAW_BLOCKS, "discarded 0 block(s)."])

    def test_tells_the_amount_of_the_whole_call_and_the_time_left(self):
        for other in ("two.raw", "three.raw"):
            shutil.copy(os.path.join(self.folder, "line.raw"), os.path.join(self.folder, other))
        whole = "%d" % round(3 * len(BIG_RAW) / 1e6)
        any_file = re.compile(r"^(?:checking )?(?:line|two|three)\.raw +" + FIGURES + "$")
        split = self.start(">out.txt", "-o", "{name}", "line.raw", "two.raw", "three.raw",
                           columns=160)
        # The time left is told once half a second has shown the speed.
        seen = split.drawing(like=any_file)
        while not seen[0].endswith(" left"):
            split.held_past_the_redraw()
            seen = split.drawing(like=any_file, unlike=seen)
        _, status = split.end()
        self.assertEqual(status, 0)
        figures = [any_file.match(line.rstrip()) for screen in split.screens
                   for line in screen.splitlines()]
        self.assertEqual({match.group("whole") for match in figures if match}, {whole},
                         "every raw file counts toward the whole")

    def test_quiet_draws_nothing(self):
        split = self.start("", "--quiet", "line.raw")
        last, status = split.end()
        self.assertEqual(status, 0)
        self.assertEqual([line for screen in split.screens + ["\n".join(last)]
                          for line in screen.splitlines() if line.strip()], [])

    def test_fits_the_width_through_resizes_and_cuts_a_long_name_whole(self):
        name = "\u6d4b\u91cf\u7ebf" * 20 + "-line.raw"  # 125 columns: CJK takes two
        os.rename(os.path.join(self.folder, "line.raw"), os.path.join(self.folder, name))
        progress = re.compile(r"^(.*?)  +" + FIGURES + "$")
        for before, after in [(40, 120), (60, 40), (120, 60)]:
            with self.subTest(widths=(before, after)):
                self.new_server("resize-%d" % before)
                split = self.start(">out.txt", name, columns=before)
                drawn = {before: split.drawing(like=progress)}
                resized = split.resize(after)
                split.held_past_the_redraw()
                drawn[after] = split.drawing(like=None, unlike=resized)
                last, status = split.end()
                self.assertEqual(status, 0)
                self.assertEqual([line for line in last if line], [], "a line was left")
                for width, rows in drawn.items():
                    self.assertEqual(len(rows), 1, ("one line, never wrapped", width, rows))
                    line = rows[0]
                    self.assertLess(display_columns(line), width, (width, line))
                    match = progress.match(line)
                    self.assertTrue(match, (width, line))
                    label = match.group(1)
                    if width < 120:
                        self.assertTrue(label.startswith("..."), (width, line))
                        self.assertTrue(name.endswith(label[3:]), (width, line))
                        self.assertNotIn("\ufffd", line)
                    else:
                        self.assertIn(label, (name, "..." + name[-len(label) + 3:]))

    def test_a_control_byte_in_the_name_shows_escaped(self):
        name = "rx\x1b[7mline.raw"  # ESC [7m would draw what follows in reverse
        os.rename(os.path.join(self.folder, "line.raw"), os.path.join(self.folder, name))
        split = self.start(">out.txt", name)
        [row] = split.drawing(like=re.compile(r".*line\.raw +" + FIGURES + "$"))
        self.assertTrue(row.startswith("rx\\x1b[7mline.raw "), row)
        split.end()

    def test_absent_when_standard_error_is_a_file(self):
        with open(os.path.join(self.folder, "err.txt"), "wb") as err:
            done = subprocess.run([BINARY, "line.raw"], cwd=self.folder, stdin=subprocess.DEVNULL,
                                  stdout=subprocess.DEVNULL, stderr=err, timeout=300, check=False)
        self.assertEqual(done.returncode, 0)
        with open(os.path.join(self.folder, "err.txt"), "rb") as f:
            self.assertEqual(f.read(), b"")


if __name__ == "__main__":
    if not BINARY:
        sys.exit("set PELK_SPLIT to the pelk-split executable")
    unittest.main()
