#!/usr/bin/env python3
"""pelk-split cut short: Ctrl+C in a real terminal (tmux), SIGTERM, SIGHUP.

    PELK_SPLIT=path/to/pelk-split [PELK_SPLIT_RUNNER=wine] python3 interrupt_test.py

Under Wine, Ctrl+C in the terminal reaches pelk-split.exe as the console's
CTRL_C_EVENT: the Ctrl+C case runs there too.

The split stops between two blocks, says on standard error where, and ends
with 128 + the signal's number; every file then holds exactly what a
complete split of the blocks before that line writes. A second Ctrl+C ends
it at once.
"""
import fcntl
import json
import os
import platform
import re
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pelk_split_test import BINARY, RUNNER  # noqa: E402
from safety_test import reference_split, survey  # noqa: E402

# 40 MB: seconds of splitting in a debug build, so that a stop asked for
# once the first output has content lands well before the end.
RAW = survey(keys=4, blocks_per_key=36000)
MESSAGE = re.compile(r"pelk-split: interrupted at line ([\d,]+) of line\.raw: split again to "
                     r"finish")
# What a split into a folder of its own left when it stopped.
NEW_FILES = re.compile(r"pelk-split: (?:Pelk\.log|CR100\.raw)(?:, \S+)*(?: and \S+)? are new and "
                       r"hold only the blocks before line ([\d,]+)\.")
F_SETPIPE_SZ = 1031
WRITE_SYSCALL = 1  # x86-64


def lines_before(raw, line):
    """The raw file's lines before line `line` (counted from 1)."""
    return b"".join(raw.splitlines(keepends=True)[:line - 1])


def wait_for(condition, what, seconds=300):
    deadline = time.monotonic() + seconds
    while not condition():
        if time.monotonic() > deadline:
            raise AssertionError("waited in vain for " + what)
        time.sleep(0.02)


class InterruptTestCase(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="pelk-interrupt-")
        self.addCleanup(shutil.rmtree, self.folder, True)
        self.write("line.raw", RAW)

    def path(self, name):
        return os.path.join(self.folder, name)

    def write(self, name, content):
        os.makedirs(os.path.dirname(self.path(name)), exist_ok=True)
        with open(self.path(name), "wb") as out:
            out.write(content)

    def outputs(self, folder=None):
        folder = folder or self.folder
        files = {}
        for name in os.listdir(folder):
            if name.endswith(".raw") and name != "line.raw" or name == "Pelk.log":
                with open(os.path.join(folder, name), "rb") as f:
                    files[name] = f.read()
        return files

    def first_output_has_content(self):
        path = self.path("CR100.raw")
        return os.path.exists(path) and os.path.getsize(path) > 0

    def assert_blocks_before(self, line, *args):
        """The files are those of a complete split of the lines before `line`,
        which begins a block: whole blocks, and the log names exactly them."""
        self.assertEqual(RAW[len(lines_before(RAW, line)):].split(b"\r\n")[0].isdigit(), True,
                         "line %d begins no block" % line)
        self.assertEqual(self.outputs(), reference_split(lines_before(RAW, line), *args))


@unittest.skipUnless(shutil.which("tmux"), "needs tmux")
class CtrlCTest(InterruptTestCase):
    def test_ctrl_c_in_a_split_again_keeps_the_complete_split(self):
        """The files of a complete split stay byte for byte when a second
        split of the same raw file is stopped half-way; nothing is left
        beside them, and the user is told so."""
        complete = reference_split(RAW)
        for name, content in complete.items():
            self.write(name, content)
        new_content = self.path(".CR100.raw.pelk-part")
        self.start(["line.raw"])
        wait_for(lambda: os.path.exists(new_content) and os.path.getsize(new_content) > 0,
                 "the new content of CR100.raw")
        self.tmux("send-keys", "C-c")
        self.assertEqual(self.exit_status(), 130)
        self.assertEqual(self.outputs(), complete)
        self.assertEqual(sorted(os.listdir(self.folder)),
                         sorted(list(complete) + ["line.raw", "out.txt", "status"]))
        screen = "\n".join(self.screen())
        self.assertIn("pelk-split: Every file there from an earlier split was kept as it was; "
                      "this split had begun to replace", screen)

    def setUp(self):
        super().setUp()
        self.new_server("")

    def new_server(self, suffix):
        """A server of its own per run: the last one may still be exiting."""
        self.server = "pelk-interrupt-%d-%s%s" % (os.getpid(), self._testMethodName, suffix)
        self.addCleanup(subprocess.run, ["tmux", "-L", self.server, "kill-server"],
                        stderr=subprocess.DEVNULL, check=False)

    def tmux(self, *args):
        return subprocess.run(["tmux", "-L", self.server] + list(args), check=True,
                              stdout=subprocess.PIPE).stdout.decode("utf-8", "replace")

    def start(self, args, redirections=">out.txt"):
        """pelk-split in the foreground of a terminal, as a user runs it."""
        self.status_file = self.path("status")
        # The shell outlives a Ctrl+C that ends pelk-split, to tell its status.
        command = "trap : INT; %s %s; echo exit=$? > status; exec sleep 600" % (
            " ".join(map(shlex.quote, RUNNER + [BINARY] + args)), redirections)
        self.tmux("new-session", "-d", "-x", "200", "-y", "40", "-c", self.folder, command)

    def exit_status(self):
        wait_for(lambda: os.path.exists(self.status_file) and os.path.getsize(self.status_file),
                 "the end of pelk-split")
        with open(self.status_file) as f:
            return int(f.read().strip().split("=")[1])

    def screen(self):
        return [line.rstrip() for line in self.tmux("capture-pane", "-p").splitlines()]

    def test_ctrl_c_stops_between_blocks_and_says_where(self):
        for args in ([], ["--block-writes"]):
            with self.subTest(args=args):
                for name in self.outputs():
                    os.remove(self.path(name))
                if os.path.exists(self.path("status")):
                    os.remove(self.path("status"))
                self.new_server("".join(args))
                self.start(args + ["line.raw"])
                wait_for(self.first_output_has_content, "the first output")
                self.tmux("send-keys", "C-c")
                self.assertEqual(self.exit_status(), 130)
                # The terminal shows ^C where the message begins.
                said = [MESSAGE.search(line) for line in self.screen()]
                said = [match for match in said if match]
                self.assertEqual(len(said), 1, "\n".join(self.screen()))
                line = int(said[0].group(1).replace(",", ""))
                self.assertGreater(line, 1)
                self.assert_blocks_before(line, *args)
                with open(self.path("out.txt")) as f:
                    self.assertNotIn("Found", f.read(), "a summary after a stop")

    @unittest.skipIf(RUNNER, "reads the process's state in /proc")
    @unittest.skipUnless(platform.machine() == "x86_64", "reads x86-64 system call numbers")
    def test_a_second_ctrl_c_ends_it_at_once(self):
        """The first Ctrl+C comes while pelk-split waits to write a status
        line into a full pipe nobody reads: it cannot stop cleanly before
        that pipe is read. The second ends it all the same."""
        fifo = self.path("status-lines")
        os.mkfifo(fifo)
        reader = os.open(fifo, os.O_RDONLY | os.O_NONBLOCK)
        self.addCleanup(os.close, reader)
        fcntl.fcntl(reader, F_SETPIPE_SZ, 4096)
        # A key to a block: a status line for each, far more than the pipe takes.
        self.write("line.raw", survey(keys=400, blocks_per_key=1))
        self.start(["line.raw"], "> status-lines")
        wait_for(lambda: self.blocked_on_the_pipe(), "pelk-split to wait on the pipe")
        self.tmux("send-keys", "C-c")
        wait_for(lambda: self.signal_caught(), "the first Ctrl+C to be taken")
        self.assertFalse(os.path.exists(self.status_file))
        self.tmux("send-keys", "C-c")
        self.assertEqual(self.exit_status(), 130)
        self.assertFalse([line for line in self.screen() if "interrupted" in line])
        for name, content in self.outputs().items():
            self.assertTrue(content == b"" or content.endswith(b"\r\n"), name)

    def pelk_split_pid(self):
        for entry in os.listdir("/proc"):
            if entry.isdigit():
                try:
                    with open("/proc/%s/cmdline" % entry, "rb") as f:
                        program = f.read().split(b"\0")[0]
                    if program == BINARY.encode() and os.readlink(
                            "/proc/%s/cwd" % entry) == self.folder:
                        return entry
                except OSError:
                    continue
        return None

    def blocked_on_the_pipe(self):
        """In write(1, ...), as /proc tells the system call a process waits in."""
        pid = self.pelk_split_pid()
        if not pid:
            return False
        with open("/proc/%s/syscall" % pid) as f:
            return f.read().startswith("%d 0x1 " % WRITE_SYSCALL)

    def signal_caught(self):
        """The handler ran: it put the default action back on SIGINT."""
        pid = self.pelk_split_pid()
        with open("/proc/%s/status" % pid) as f:
            caught = [int(line.split()[1], 16) for line in f if line.startswith("SigCgt:")][0]
        return not caught & (1 << (signal.SIGINT - 1))


@unittest.skipIf(RUNNER, "POSIX signals")
class SignalTest(InterruptTestCase):
    def start(self, *args):
        process = subprocess.Popen([BINARY] + list(args), cwd=self.folder,
                                   stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE)
        self.addCleanup(process.wait)
        self.addCleanup(process.kill)
        return process

    def test_sigterm_and_sighup_stop_the_split_as_ctrl_c_does(self):
        for sent, status in ((signal.SIGTERM, 143), (signal.SIGHUP, 129)):
            with self.subTest(signal=sent):
                for name in self.outputs():
                    os.remove(self.path(name))
                process = self.start("line.raw")
                wait_for(self.first_output_has_content, "the first output")
                process.send_signal(sent)
                stdout, stderr = process.communicate(timeout=300)
                self.assertEqual(process.returncode, status)
                [stopped, remains] = stderr.decode().splitlines()
                match = MESSAGE.fullmatch(stopped)
                self.assertTrue(match, stderr)
                self.assertEqual(NEW_FILES.fullmatch(remains).group(1), match.group(1), stderr)
                self.assert_blocks_before(int(match.group(1).replace(",", "")))

    def test_the_next_file_is_not_begun_and_the_report_says_where(self):
        self.write("b/line.raw", survey(keys=1, blocks_per_key=10))
        process = self.start("--json", "line.raw", "b/line.raw")
        wait_for(self.first_output_has_content, "the first output")
        process.send_signal(signal.SIGTERM)
        stdout, stderr = process.communicate(timeout=300)
        self.assertEqual(process.returncode, 143)
        report = json.loads(stdout)
        self.assertEqual(report["exit_status"], 143)
        first, second = report["files"]
        self.assertEqual((first["outcome"], first["exit_status"]), ("interrupted", 143))
        line = first["interrupted_at"]["line"]
        self.assertIn("interrupted at line {:,} of line.raw".format(line), stderr.decode())
        self.assertEqual(first["interrupted_at"]["offset"], len(lines_before(RAW, line)))
        self.assertEqual(first["counts"]["found"], int(first["interrupted_at"]["text"]) - 1)
        self.assertEqual(second, {"path": "b/line.raw", "outcome": "not_tried"})
        self.assertEqual(stderr.decode().splitlines()[-1],
                         "pelk-split: 0 of 2 raw files split; not split: line.raw (143: "
                         "interrupted at line {:,}), b/line.raw (not begun)".format(line))
        self.assertEqual(self.outputs(self.path("b")), {})
        self.assert_blocks_before(line)

    def test_a_dry_run_stops_and_says_nothing_was_written(self):
        process = self.start("--dry-run", "line.raw")
        # A dry run writes nothing to wait on: it has begun once it has read.
        wait_for(lambda: self.read_so_far(process.pid) > 1000000, "the dry run to read")
        process.send_signal(signal.SIGTERM)
        stdout, stderr = process.communicate(timeout=300)
        self.assertEqual(process.returncode, 143)
        self.assertRegex(stderr.decode(),
                         r"^pelk-split: interrupted at line [\d,]+ of line\.raw: nothing was "
                         r"written\n$")
        self.assertEqual(self.outputs(), {})

    @staticmethod
    def read_so_far(pid):
        """How far the process has read line.raw."""
        for fd in os.listdir("/proc/%d/fd" % pid):
            try:
                if os.readlink("/proc/%d/fd/%s" % (pid, fd)).endswith("/line.raw"):
                    with open("/proc/%d/fdinfo/%s" % (pid, fd)) as f:
                        return int(f.readline().split()[1])
            except OSError:
                continue
        return 0


if __name__ == "__main__":
    unittest.main()
