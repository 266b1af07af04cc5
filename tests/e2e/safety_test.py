#!/usr/bin/env python3
"""End-to-end tests of what pelk-split must never do, whatever the folder
holds and however it is started: write the raw file, write outside the raw
file's folder or through a link, leave a torn line, or mix its files with a
second run's.

    PELK_SPLIT=path/to/pelk-split [PELK_SPLIT_RUNNER=wine] python3 safety_test.py

Every test keeps a folder "outside" beside the raw file's folder and checks
that nothing in it changed and that the raw file is byte for byte what it
was. Cases that need POSIX (closed descriptors, FIFOs, devices, locks held
by another program) are skipped under Wine.
"""
import fcntl
import os
import re
import random
import resource
import shutil
import signal
import stat
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pelk_split_test import (BINARY, RUNNER, WORKED_EXAMPLE, head, run_pelk_split,  # noqa: E402
                             snapshot)

UNDER_WINE = bool(RUNNER)
# What pelk-split says under the severe line of each thing in an output's way.
LINK = "%s is a link, and Pelk never writes through a link."
DEVICE = "%s is a device or a pipe, not a file"


def survey(keys, blocks_per_key, data_lines=8, seed_text=b""):
    """A survey-like raw file: `keys` heads, each followed by data blocks."""
    parts = []
    number = 1
    line = b"  %d.125  17.5  -3.25  0.0042  %s\r\n"
    for key in range(keys):
        parts.append(head(number, b"CR", b"%8d" % (100 + key)))
        number += 1
        for _ in range(blocks_per_key):
            parts.append(b"%d\r\nCR      \r\n" % number)
            parts.append(b"".join(line % (i, seed_text) for i in range(data_lines)) + b"\r\n")
            number += 1
    return b"".join(parts)


class Place:
    """A raw file's folder and, beside it, a folder that must stay untouched."""

    def __init__(self, raw, name="line.raw"):
        self.root = tempfile.mkdtemp(prefix="pelk-safety-")
        self.folder = os.path.join(self.root, "survey")
        self.outside = os.path.join(self.root, "outside")
        os.mkdir(self.folder)
        os.mkdir(self.outside)
        with open(os.path.join(self.outside, "victim.txt"), "wb") as out:
            out.write(b"precious\n")
        self.raw_name = name
        self.raw = raw
        self.write(name, raw)
        self.outside_before = snapshot(self.outside)

    def path(self, name):
        return os.path.join(self.folder, name)

    def write(self, name, content):
        with open(self.path(name), "wb") as out:
            out.write(content)

    def read(self, name):
        with open(self.path(name), "rb") as f:
            return f.read()

    def outputs(self):
        """The files in the folder beside the raw file, by name."""
        result = {}
        for name in os.listdir(self.folder):
            if name != self.raw_name and os.path.isfile(self.path(name)):
                result[name] = self.read(name)
        return result

    def regular_files(self):
        return {name: content for name, (kind, content, _) in snapshot(self.folder).items()
                if kind == stat.S_IFREG and os.sep not in name}

    def remove(self):
        shutil.rmtree(self.root, ignore_errors=True)


def command(*args):
    return RUNNER + [BINARY] + list(args)


def run(place, *args, timeout=120, **kwargs):
    done = run_pelk_split(args, place.folder, timeout=timeout, **kwargs)
    return done.returncode, done.stdout.replace(b"\r\n", b"\n"), done.stderr.decode("latin-1")


def reference_split(raw, *args):
    """The files a split of `raw` writes when nothing gets in its way."""
    place = Place(raw)
    try:
        status, _, stderr = run(place, *args, place.raw_name)
        assert status == 0, stderr
        files = place.regular_files()
        del files[place.raw_name]
        return files
    finally:
        place.remove()


class SafetyTestCase(unittest.TestCase):
    def place(self, raw, name="line.raw"):
        place = Place(raw, name)
        self.addCleanup(place.remove)
        return place

    def assert_untouched(self, place):
        self.assertEqual(place.read(place.raw_name), place.raw, "the raw file changed")
        self.assertEqual(snapshot(place.outside), place.outside_before,
                         "something outside the raw file's folder changed")

    def assert_whole_lines(self, place, complete):
        """Every output holds whole lines, the beginning of a complete split's."""
        for name, content in place.regular_files().items():
            if name == place.raw_name:
                continue
            with self.subTest(file=name):
                self.assertTrue(content == b"" or content.endswith(b"\r\n"), content[-20:])
                self.assertTrue(complete[name].startswith(content))


@unittest.skipIf(UNDER_WINE, "POSIX descriptors")
class ClosedStandardStreamsTest(SafetyTestCase):
    def test_closed_streams_never_let_the_raw_file_be_written(self):
        expected = reference_split(WORKED_EXAMPLE)
        for closing in ["<&- >&-", ">&- 2>&-", "<&- >&- 2>&-"]:
            with self.subTest(closing=closing):
                place = self.place(WORKED_EXAMPLE)
                done = subprocess.run(["sh", "-c", 'exec "$0" "$@" ' + closing, BINARY,
                                       "line.raw"], cwd=place.folder, timeout=60, check=False)
                self.assertEqual(done.returncode, 0)
                self.assert_untouched(place)
                self.assertEqual(place.regular_files(), {**expected, "line.raw": WORKED_EXAMPLE})

    def test_a_fatal_error_with_closed_streams(self):
        raw = head(1, b"CR?", b"     100")
        place = self.place(raw)
        done = subprocess.run(["sh", "-c", 'exec "$0" "$@" <&- >&- 2>&-', BINARY, "line.raw"],
                              cwd=place.folder, timeout=60, check=False)
        self.assertEqual(done.returncode, 43)
        self.assert_untouched(place)
        self.assertEqual(sorted(place.regular_files()), ["line.raw"])


class TrapNamesTest(SafetyTestCase):
    """Something else than a regular file under an output's name or the log's:
    refused with fatal 9 before a byte is written, as a folder is."""

    def traps(self):
        outside = lambda place, name: os.path.join(place.outside, name)
        traps = [("folder", lambda p, n: os.mkdir(p.path(n)), "A folder named %s stands where")]
        # Unix links are plain files to Windows programs under Wine; the
        # Windows layer's own tests make Windows links where they can.
        if not UNDER_WINE:
            traps += [
                ("link to a file outside",
                 lambda p, n: os.symlink(outside(p, "victim.txt"), p.path(n)), LINK),
                ("dangling link", lambda p, n: os.symlink(outside(p, "new.txt"), p.path(n)), LINK),
                ("link to /dev/zero", lambda p, n: os.symlink("/dev/zero", p.path(n)), LINK),
                ("FIFO", lambda p, n: os.mkfifo(p.path(n)), DEVICE),
                ("character device", lambda p, n: os.mknod(p.path(n), stat.S_IFCHR | 0o666,
                                                           os.makedev(1, 5)), DEVICE),
                ("block device", lambda p, n: os.mknod(p.path(n), stat.S_IFBLK | 0o666,
                                                       os.makedev(7, 200)), DEVICE),
            ]
        return traps

    def test_traps_under_output_and_log_names(self):
        for name, unit in [("CR100.raw", 100), ("Pelk.log", 12)]:
            for trap, make, words in self.traps():
                with self.subTest(name=name, trap=trap):
                    place = self.place(WORKED_EXAMPLE)
                    try:
                        make(place, name)
                    except PermissionError:
                        self.skipTest("cannot make a device node here")
                    before = snapshot(place.folder)[name]
                    status, _, stderr = run(place, "line.raw", timeout=30)
                    self.assertEqual(status, 9, stderr)
                    self.assertIn("severe (9): permission to access file denied, unit %d, file "
                                  % unit, stderr)
                    self.assertIn(name, stderr)
                    self.assertIn("pelk-split: " + words % name, stderr)
                    self.assert_untouched(place)
                    self.assertEqual(snapshot(place.folder)[name], before)
                    self.assertFalse(os.path.lexists(os.path.join(place.outside, "new.txt")))

    def test_links_above_the_raw_file_are_followed(self):
        place = self.place(WORKED_EXAMPLE)
        os.symlink(place.folder, os.path.join(place.root, "shortcut"))
        status, _, stderr = run(place, os.path.join(place.root, "shortcut", "line.raw"))
        self.assertEqual(status, 0, stderr)
        self.assertIn("CR100.raw", place.regular_files())


class TornLinesTest(SafetyTestCase):
    def test_a_full_disk_leaves_whole_lines_only(self):
        raw = survey(keys=6, blocks_per_key=1000)  # 1.6 MB: the outputs overflow
        complete = reference_split(raw)
        place = self.place(b"")
        disk = os.path.join(place.root, "disk")
        os.mkdir(disk)
        if subprocess.run(["mount", "-t", "tmpfs", "-o", "size=2m", "tmpfs", disk],
                          stderr=subprocess.DEVNULL, check=False).returncode != 0:
            self.skipTest("cannot mount a small tmpfs here")
        self.addCleanup(subprocess.run, ["umount", disk], check=False)
        place.folder = disk
        place.raw = raw
        place.write(place.raw_name, raw)
        status, _, stderr = run(place, "line.raw")
        self.assertEqual(status, 38, stderr)
        self.assertIn("severe (38): error during write, unit ", stderr)
        self.assertIn("\npelk-split: The disk is full.", stderr)
        self.assert_untouched(place)
        self.assert_whole_lines(place, complete)

    @unittest.skipIf(UNDER_WINE, "POSIX resource limits")
    def test_a_file_size_limit_is_a_write_error_not_a_kill(self):
        raw = survey(keys=2, blocks_per_key=400)
        complete = reference_split(raw)
        place = self.place(raw)
        limit = lambda: resource.setrlimit(resource.RLIMIT_FSIZE, (50000, 50000))
        status, _, stderr = run(place, "line.raw", preexec_fn=limit)
        self.assertEqual(status, 38, stderr)
        self.assertIn("pelk-split: CR100.raw has reached the largest file", stderr)
        self.assert_untouched(place)
        self.assert_whole_lines(place, complete)
        self.assertEqual(len(place.read("CR100.raw")) // 1000, 49, "written up to the limit")


@unittest.skipIf(UNDER_WINE or not shutil.which("strace"), "strace stops POSIX programs")
class KilledRunTest(SafetyTestCase):
    def test_a_kill_at_any_call_leaves_whole_lines(self):
        """The process killed as it enters each of its first truncations,
        writes and renames: an output or log that held lines before keeps
        them all, or holds all of the new split, never a mix; a new file
        holds whole lines of the new split. What the kill left beside an old
        file (its new content, begun) the next split in the folder removes."""
        old = b"".join(b"OLD LINE %04d of an earlier split\r\n" % i for i in range(20))
        complete = reference_split(WORKED_EXAMPLE)
        moments = ([("ftruncate", n) for n in (1, 2, 3)] + [("write", n) for n in range(1, 40)] +
                   [("rename", n) for n in (1, 2)])
        for call, when in moments:
            with self.subTest(call=call, when=when):
                place = self.place(WORKED_EXAMPLE)
                for name in ("CR100.raw", "Pelk.log"):
                    place.write(name, old)
                strace = ["strace", "-f", "-o", "/dev/null", "-e", "trace=" + call,
                          "-e", "inject=%s:signal=SIGKILL:when=%d" % (call, when)]
                subprocess.run(strace + [BINARY, "line.raw"], cwd=place.folder,
                               stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL, timeout=60, check=False)
                self.assert_untouched(place)
                for name, content in place.regular_files().items():
                    if name == place.raw_name:
                        continue
                    with self.subTest(file=name):
                        replaced = re.fullmatch(r"\.(.*)\.pelk-part", name)
                        if name in ("CR100.raw", "Pelk.log"):
                            self.assertIn(content, (old, complete[name]), "a mix of two splits")
                            continue
                        target = replaced.group(1) if replaced else name
                        self.assertTrue(content == b"" or content.endswith(b"\r\n"), content)
                        self.assertTrue(complete[target].startswith(content), content[:40])
                status, _, _ = run(place, "line.raw")
                self.assertEqual(status, 0)
                files = place.regular_files()
                del files[place.raw_name]
                self.assertEqual(files, complete, "the next split leaves its files alone")


    def test_a_failed_background_flush_fails_the_split(self):
        """A Linux split flushes files in the background (fdatasync) as it
        goes, line by line and with block writes; such a flush refused fails
        the flush at the end, even though the later fsync succeeds: the error
        may have been told to the background flush alone."""
        raw = survey(keys=6, blocks_per_key=2050, data_lines=30, seed_text=b"x" * 8)
        self.assertGreater(len(raw), 12 * 1024 * 1024)
        # Stopped only at the flushes: a stop at every write of a line by line
        # split would take minutes.
        strace = ["strace", "--seccomp-bpf", "-f", "-o", "/dev/null", "-e", "trace=fdatasync",
                  "-e", "inject=fdatasync:error=ENOSPC"]
        # The leak check of a sanitized build cannot run under strace.
        environment = dict(os.environ, ASAN_OPTIONS="detect_leaks=0")
        for options in (["--block-writes"], []):
            with self.subTest(options=options):
                complete = reference_split(raw, *options)
                place = self.place(raw)
                done = subprocess.run(strace + [BINARY] + options + ["line.raw"],
                                      cwd=place.folder, stdin=subprocess.DEVNULL,
                                      capture_output=True, timeout=300, check=False,
                                      env=environment)
                stderr = done.stderr.decode("latin-1")
                self.assertEqual(done.returncode, 38, stderr)
                self.assertIn("severe (38): error during write, unit 1", stderr)
                self.assertIn("\npelk-split: The disk is full.", stderr)
                self.assertNotIn(b"Found", done.stdout)
                self.assert_untouched(place)
                self.assert_whole_lines(place, complete)


@unittest.skipIf(UNDER_WINE, "POSIX signals")
class KilledBlockWritesTest(SafetyTestCase):
    def test_a_kill_at_a_random_moment_leaves_whole_blocks(self):
        """pelk-split --block-writes on a 50 MB survey, killed at random
        moments: each file holds the beginning of the complete split's,
        ended by a whole block, and the log names no block that is not whole
        in its file. Linux stops a write of a process being killed between
        two pages of the file: a kill inside a block's write leaves the
        block's first pages, so such a file ends at a 4 KiB boundary."""
        keys, blocks_per_key = 20, 2050
        raw = survey(keys, blocks_per_key, data_lines=30, seed_text=b"x" * 8)
        place = self.place(raw)
        started = time.monotonic()
        status, _, stderr = run(place, "--block-writes", "line.raw")
        seconds = time.monotonic() - started
        self.assertEqual(status, 0, stderr)
        complete = place.outputs()
        rng = random.Random(20261213)
        for attempt in range(20):
            with self.subTest(attempt=attempt):
                for name in place.outputs():
                    os.remove(place.path(name))
                process = subprocess.Popen(command("--block-writes", "line.raw"),
                                           cwd=place.folder, stdin=subprocess.DEVNULL,
                                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                time.sleep(rng.uniform(0, seconds))
                process.send_signal(signal.SIGKILL)
                process.wait()
                files = place.outputs()
                for name, content in files.items():
                    with self.subTest(file=name):
                        self.assertTrue(complete[name].startswith(content), content[:40])
                        whole = content == b"" or content.endswith(b"\n \r\n" if name != "Pelk.log"
                                                                   else b"\r\n")
                        self.assertTrue(whole or len(content) % 4096 == 0, content[-40:])
                log = files.get("Pelk.log", b"")
                named = max(0, log.count(b"\n") - 1)
                # The survey's blocks go to CR100.raw, CR101.raw, ... in runs of
                # a head and its data blocks.
                for key in range(keys):
                    needed = min(max(0, named - key * (blocks_per_key + 1)), blocks_per_key + 1)
                    whole = files.get("CR%d.raw" % (100 + key), b"").count(b"\n \r\n")
                    self.assertGreaterEqual(whole, needed, "the log is ahead of CR%d.raw" % (100 + key))
        self.assert_untouched(place)


class CollidingRunsTest(SafetyTestCase):
    @unittest.skipIf(UNDER_WINE, "flock of another POSIX program")
    def test_a_log_held_by_another_run_is_not_written(self):
        place = self.place(WORKED_EXAMPLE)
        place.write("Pelk.log", b"the other run's log\r\n")
        with open(place.path("Pelk.log"), "r+b") as held:
            fcntl.flock(held, fcntl.LOCK_EX)
            status, _, stderr = run(place, "line.raw")
        self.assertEqual(status, 47, stderr)
        self.assertIn("severe (47): write to READONLY file, unit 12, file ", stderr)
        self.assertIn("pelk-split: Another program holds Pelk.log", stderr)
        self.assertEqual(place.read("Pelk.log"), b"the other run's log\r\n")
        self.assert_untouched(place)

    @unittest.skipUnless(os.environ.get("PELK_NO_LOCKS"), "needs the no-locks library")
    def test_without_locks_a_split_still_runs(self):
        place = self.place(WORKED_EXAMPLE)
        environment = dict(os.environ, LD_PRELOAD=os.environ["PELK_NO_LOCKS"],
                           ASAN_OPTIONS="verify_asan_link_order=0")
        status, _, stderr = run(place, "line.raw", env=environment)
        self.assertEqual(status, 0, stderr)
        files = place.regular_files()
        del files["line.raw"]
        self.assertEqual(files, reference_split(WORKED_EXAMPLE))

    def test_a_second_run_on_the_same_folder_is_refused(self):
        raw = survey(keys=3, blocks_per_key=25000)  # 20 MB
        complete = reference_split(raw)
        for second in [["--discard-skip"], ["--no-log"]]:
            with self.subTest(second=second):
                place = self.place(raw)
                first = subprocess.Popen(command("line.raw"), cwd=place.folder,
                                         stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                         stderr=subprocess.PIPE)
                try:
                    while b"split block(s) to file:" not in first.stdout.readline():
                        pass
                    # Held where it stands, holding its files, however fast
                    # it splits (under Wine the program is no child to stop).
                    if not UNDER_WINE:
                        first.send_signal(signal.SIGSTOP)
                    status, _, stderr = run(place, *second, "line.raw")
                    self.assertEqual(status, 47, stderr)
                    self.assertIsNone(first.poll(), "the first run ended too soon to meet")
                    if not UNDER_WINE:
                        first.send_signal(signal.SIGCONT)
                    rest, errors = first.communicate(timeout=300)
                finally:
                    if first.poll() is None:
                        first.send_signal(signal.SIGCONT)
                        first.kill()
                        first.wait()
                self.assertEqual(first.returncode, 0, errors)
                self.assert_untouched(place)
                files = place.regular_files()
                del files["line.raw"]
                self.assertEqual(files, complete, "the first run's files are its own")


class ClosedPipeTest(SafetyTestCase):
    def test_a_closed_pipe_stops_the_report_not_the_split(self):
        # A long first measurement keeps the split going after the pipe is
        # closed; a hundred outputs then still have their lines to report.
        raw = survey(keys=1, blocks_per_key=20000) + survey(keys=100, blocks_per_key=1)
        complete = reference_split(raw)
        place = self.place(raw)
        split = subprocess.Popen(command("line.raw"), cwd=place.folder, stdin=subprocess.DEVNULL,
                                 stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        split.stdout.readline()
        split.stdout.close()  # as `| head -1` does
        errors = split.stderr.read().decode("latin-1")
        split.stderr.close()
        self.assertEqual(split.wait(timeout=120), 3, errors)
        self.assertEqual(errors.count("status lines could not all be written"), 1, errors)
        files = place.regular_files()
        del files["line.raw"]
        self.assertEqual(files, complete)
        self.assert_untouched(place)

    @unittest.skipIf(UNDER_WINE or not os.path.exists("/dev/full"), "needs /dev/full")
    def test_a_full_standard_output(self):
        place = self.place(WORKED_EXAMPLE)
        with open("/dev/full", "wb") as full:
            done = subprocess.run(command("line.raw"), cwd=place.folder, stdout=full,
                                  stderr=subprocess.PIPE, timeout=60, check=False)
        self.assertEqual(done.returncode, 3)
        self.assertIn(b"No space left on device", done.stderr)
        self.assertIn("CR200.raw", place.regular_files())
        for option, what in (("--help", "the help"), ("--version", "the version")):
            with self.subTest(option=option), open("/dev/full", "wb") as full:
                done = subprocess.run(command(option), stdout=full, stderr=subprocess.PIPE,
                                      timeout=60, check=False)
                self.assertEqual((done.returncode, done.stderr.decode()),
                                 (3, "pelk-split: %s could not all be written to standard output: "
                                     "No space left on device\n" % what))


class MessagesTest(SafetyTestCase):
    def test_a_name_too_long_says_so(self):
        place = self.place(WORKED_EXAMPLE)
        status, stdout, stderr = run(place, "x" * 5000 + ".raw")
        self.assertEqual((status, stdout), (2, b""))
        first_line = stderr.splitlines()[0]
        words = ("file name too long, or a path too long for this Windows (long paths are not "
                 "switched on)" if UNDER_WINE else "file name too long or not valid")
        self.assertTrue(first_line.endswith("x.raw: " + words), first_line[-100:])

    def test_control_characters_of_a_key_are_shown_escaped(self):
        place = self.place(head(1, b"C\0R", b"     100"))
        status, _, stderr = run(place, "line.raw")
        self.assertEqual(status, 43)
        self.assertIn("C\\x00R100.raw", stderr)
        severe, words = stderr.splitlines()[:2]
        self.assertTrue(severe.endswith("C\\x00R100.raw"), stderr)
        self.assertIn("(C\\x00R100.raw)", words)
        self.assert_untouched(place)


if __name__ == "__main__":
    if not BINARY:
        sys.exit("set PELK_SPLIT to the pelk-split executable")
    unittest.main()
