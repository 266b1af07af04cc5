#!/usr/bin/env python3
"""The progress line of pelk-split, seen in a real terminal (tmux).

    PELK_SPLIT=path/to/pelk-split python3 progress_test.py

Each case starts pelk-split in a terminal of its own tmux server, reads the
screen while the split runs, and reads it again when the split is over.
"""
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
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
# Over the 4 MB from which the progress is shown, and long enough to be
# redrawn (every 250 ms) even in a fast build: 30 MB.
BLOCKS_PER_KEY = 36000
BIG_RAW = survey(keys=3, blocks_per_key=BLOCKS_PER_KEY)
BIG_RAW_BLOCKS = 3 * (1 + BLOCKS_PER_KEY)


def display_columns(text):
    """Columns a terminal gives `text`: two for wide East Asian characters."""
    return sum(2 if unicodedata.east_asian_width(c) in "WF" else 1 for c in text)


@unittest.skipIf(RUNNER, "a POSIX terminal")
@unittest.skipUnless(shutil.which("tmux"), "needs tmux")
class ProgressLineTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="pelk-progress-")
        self.addCleanup(shutil.rmtree, self.folder, True)
        with open(os.path.join(self.folder, "line.raw"), "wb") as out:
            out.write(BIG_RAW)
        # A server of its own per case: the last case's may still be exiting.
        self.server = "pelk-progress-%d-%s" % (os.getpid(), self._testMethodName)
        self.addCleanup(subprocess.run, ["tmux", "-L", self.server, "kill-server"],
                        stderr=subprocess.DEVNULL, check=False)

    def tmux(self, *args):
        return subprocess.run(["tmux", "-L", self.server] + list(args), check=True,
                              stdout=subprocess.PIPE).stdout.decode("utf-8", "replace")

    def run_in_terminal(self, redirections, *args, columns=100, while_running=None):
        """Runs pelk-split in a terminal; returns every screen seen while it
        ran, the last screen, and its exit status. `while_running` is called
        with each screen and may act on the terminal."""
        status_file = os.path.join(self.folder, "status")
        command = "%s %s %s; echo $? > %s; exec sleep 600" % (
            shlex.quote(BINARY), " ".join(map(shlex.quote, args)), redirections,
            shlex.quote(status_file))
        self.tmux("new-session", "-d", "-x", str(columns), "-y", "40", "-c", self.folder,
                  command)
        screens = []
        deadline = time.monotonic() + 300
        while not os.path.exists(status_file) or os.path.getsize(status_file) == 0:
            self.assertLess(time.monotonic(), deadline, "the split did not end")
            screens.append(self.tmux("capture-pane", "-p"))
            if while_running:
                while_running(screens[-1])
            time.sleep(0.05)
        with open(status_file) as f:
            status = int(f.read())
        return screens, [line.rstrip() for line in self.tmux("capture-pane", "-p").splitlines()], status

    def progress_lines(self, screens):
        return [line.rstrip() for screen in screens for line in screen.splitlines()
                if PROGRESS.match(line.rstrip())]

    def test_drawn_while_the_split_runs_and_erased_at_its_end(self):
        screens, last, status = self.run_in_terminal(">out.txt", "line.raw")
        self.assertEqual(status, 0)
        seen = self.progress_lines(screens)
        self.assertTrue(seen, "no progress line seen")
        self.assertGreater(len(set(seen)), 1, "the line was not drawn again")
        self.assertEqual([line for line in last if line], [], "the progress line was left")
        with open(os.path.join(self.folder, "out.txt")) as f:
            self.assertEqual(f.read().splitlines()[-1], "discarded 0 block(s).")

    def test_status_lines_on_the_same_terminal_stay_whole(self):
        screens, last, status = self.run_in_terminal("", "line.raw")
        self.assertEqual(status, 0)
        self.assertTrue(self.progress_lines(screens), "no progress line seen")
        self.assertEqual([line for line in last if line],
                         ["Open file OK!", "============", "split block(s) to file:CR100.raw",
                          "split block(s) to file:CR101.raw", "split block(s) to file:CR102.raw",
                          "============", "Found %d block(s)." % BIG_RAW_BLOCKS,
                          "copied %d block(s)." % BIG_RAW_BLOCKS, "discarded 0 block(s)."])

    def test_tells_the_amount_of_the_whole_call_and_the_time_left(self):
        for other in ("two.raw", "three.raw"):
            shutil.copy(os.path.join(self.folder, "line.raw"), os.path.join(self.folder, other))
        whole = "%d" % round(3 * len(BIG_RAW) / 1e6)
        screens, _, status = self.run_in_terminal(">out.txt", "-o", "{name}", "line.raw",
                                                  "two.raw", "three.raw", columns=160)
        self.assertEqual(status, 0)
        figures = [re.match(r"^(?:checking )?(?:line|two|three)\.raw +" + FIGURES + "$", line.rstrip())
                   for screen in screens for line in screen.splitlines()]
        figures = [match for match in figures if match]
        self.assertTrue(figures, "no progress line seen")
        self.assertEqual({match.group("whole") for match in figures}, {whole},
                         "every raw file counts toward the whole")
        self.assertTrue(any(match.group(0).endswith(" left") for match in figures),
                        "no time left told")

    def test_quiet_draws_nothing(self):
        screens, last, status = self.run_in_terminal("", "--quiet", "line.raw")
        self.assertEqual(status, 0)
        self.assertEqual([line for screen in screens + ["\n".join(last)]
                          for line in screen.splitlines() if line.strip()], [])

    def test_fits_the_width_through_resizes_and_cuts_a_long_name_whole(self):
        name = "\u6d4b\u91cf\u7ebf" * 20 + "-line.raw"  # 125 columns: CJK takes two
        os.rename(os.path.join(self.folder, "line.raw"), os.path.join(self.folder, name))
        progress = re.compile(r"^(.*?)  +" + FIGURES + "$")
        for widths in [(40, 120), (60, 40), (120, 60)]:
            with self.subTest(widths=widths):
                self.server = "pelk-progress-%d-resize-%d" % (os.getpid(), widths[0])
                self.addCleanup(subprocess.run, ["tmux", "-L", self.server, "kill-server"],
                                stderr=subprocess.DEVNULL, check=False)
                status_file = os.path.join(self.folder, "status")
                if os.path.exists(status_file):
                    os.remove(status_file)
                # The screens after each drawing has caught up with the
                # width (a redraw comes every 250 ms): one line that fits.
                settled = []
                state = {"width": widths[0], "since": time.monotonic(), "resized": False}

                def watch(screen):
                    if time.monotonic() - state["since"] < 0.6:
                        return
                    rows = [row.rstrip() for row in screen.splitlines() if row.strip()]
                    if not rows:
                        return
                    settled.append((state["width"], rows))
                    if not state["resized"]:
                        state.update(width=widths[1], since=time.monotonic(), resized=True)
                        self.tmux("resize-window", "-x", str(widths[1]))

                _, last, status = self.run_in_terminal(">out.txt", name, columns=widths[0],
                                                       while_running=watch)
                self.assertEqual(status, 0)
                self.assertEqual([line for line in last if line], [], "a line was left")
                self.assertIn(widths[1], [width for width, _ in settled],
                              "no screen after the resize")
                for width, rows in settled:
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
