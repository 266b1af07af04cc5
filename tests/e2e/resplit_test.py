#!/usr/bin/env python3
"""A day that goes wrong: a complete split, then a split again into the same
folder that does not finish. Every file of the complete split stays byte for
byte, nothing is left beside it, and pelk-split says so.

    PELK_SPLIT=path/to/pelk-split python3 resplit_test.py

(Ctrl+C in a terminal is in interrupt_test.py, a kill at every call in
safety_test.py.)
"""
import os
import shutil
import stat
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pelk_split_test import BINARY, RUNNER, run_pelk_split, snapshot  # noqa: E402
from safety_test import survey  # noqa: E402

KEPT = "pelk-split: Every file there from an earlier split was kept as it was; this split had " \
       "begun to replace "


def files_in(folder):
    """Every file under `folder`, with its content and modification time; a
    folder's own time changes with what is made in it and removed again."""
    return {name: entry for name, entry in snapshot(folder).items()
            if entry[0] == stat.S_IFREG and name != "lost+found"}


def damaged(raw, block):
    """`raw` with the number of its `block`th block (from 0) spoiled."""
    lines = raw.split(b"\r\n")
    starts = [i for i in range(len(lines)) if lines[i].isdigit() and (i == 0 or not lines[i - 1])]
    lines[starts[block]] = b"4$7"
    return b"\r\n".join(lines)


class ResplitTest(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="pelk-resplit-")
        self.addCleanup(shutil.rmtree, self.root, True)

    def write(self, name, content):
        path = os.path.join(self.root, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as out:
            out.write(content)

    def split(self, *args):
        done = run_pelk_split(list(args), self.root, timeout=300)
        return done.returncode, done.stderr.decode("utf-8", "replace")

    def assert_kept(self, folder, before, stderr):
        after = files_in(os.path.join(self.root, folder))
        self.assertEqual(after, before, "the complete split changed")
        self.assertIn(KEPT, stderr)

    def test_a_damaged_raw_file_split_again_without_keeping_going(self):
        raw = damaged(survey(keys=15, blocks_per_key=40), 300)
        self.write("card/rx3.raw", raw)
        os.mkdir(os.path.join(self.root, "day3"))
        status, stderr = self.split("--keep-going", "-o", "day3/{name}", "card/rx3.raw")
        self.assertEqual(status, 0, stderr)
        before = files_in(os.path.join(self.root, "day3"))
        self.assertEqual(len(before), 16)  # 15 outputs and the log
        status, stderr = self.split("-o", "day3/{name}", "card/rx3.raw")
        self.assertEqual(status, 59, stderr)
        self.assert_kept("day3", before, stderr)
        self.assertIn("this split had begun to replace 9 of them.", stderr)

    @unittest.skipIf(RUNNER, "a Linux file system")
    def test_a_full_disk_in_a_split_again(self):
        """A real full disk (a small ext4 image): there was room for one
        split, not for two versions of it at once."""
        if os.geteuid() != 0 or not shutil.which("mkfs.ext4"):
            self.skipTest("mounting an image needs root and e2fsprogs")
        image = os.path.join(self.root, "card.img")
        disk = os.path.join(self.root, "disk")
        os.mkdir(disk)
        with open(image, "wb") as out:
            out.truncate(3 * 1024 * 1024)
        subprocess.run(["mkfs.ext4", "-q", "-O", "^has_journal", "-m", "0", image], check=True)
        subprocess.run(["mount", "-o", "loop", image, disk], check=True)
        self.addCleanup(subprocess.run, ["umount", disk], check=False)
        raw = survey(keys=6, blocks_per_key=1000)  # 1.6 MB of outputs
        self.write("line.raw", raw)
        status, stderr = self.split("-o", "disk", "line.raw")
        self.assertEqual(status, 0, stderr)
        before = files_in(disk)
        status, stderr = self.split("-o", "disk", "line.raw")
        self.assertEqual(status, 38, stderr)
        self.assertIn("severe (38): error during write", stderr)
        self.assertIn("pelk-split: The disk is full.", stderr)
        self.assertIn("pelk-split: The system said: ENOSPC, No space left on device.", stderr)
        self.assert_kept("disk", before, stderr)


if __name__ == "__main__":
    if not BINARY:
        sys.exit("set PELK_SPLIT to the pelk-split executable")
    unittest.main()
