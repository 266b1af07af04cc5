#!/usr/bin/env python3
"""A raw file with one line past 4 GiB, split by two builds of pelk-split.

    PELK_SPLIT=build32/pelk-split PELK_SPLIT_RUNNER=qemu-i386-static \
    PELK_SPLIT_REFERENCE=build64/pelk-split python3 huge_line_test.py

Offsets and sizes past 4 GiB must not wrap in a 32-bit build: the line is
passed over to its end, and the blocks after it land where they belong.
The line is a sparse stretch of the file, so it takes no room on disk.
PELK_HUGE_LINE_BYTES sets the line's length (default 4.4 GB).
"""
import os
import shlex
import shutil
import subprocess
import tempfile
import unittest

BINARY = os.path.abspath(os.environ["PELK_SPLIT"]) if os.environ.get("PELK_SPLIT") else ""
RUNNER = shlex.split(os.environ.get("PELK_SPLIT_RUNNER", ""))
REFERENCE = os.environ.get("PELK_SPLIT_REFERENCE", "")
LINE_BYTES = int(os.environ.get("PELK_HUGE_LINE_BYTES", str(4_400_000_000)))


def head(number, method, line):
    return b"%d\r\n%-8s head\r\nOPER\r\nSurvey line:   %s\r\n\r\n" % (number, method, line)


def write_raw(path):
    with open(path, "wb") as f:
        f.write(head(1, b"CR", b"100") + b"2\r\nCR\r\nbefore\r\nA")
        f.seek(f.tell() + LINE_BYTES - 2)
        f.write(b"Z\r\nafter\r\n\r\n" + head(3, b"CR", b"200") + b"4\r\nCR\r\nlast\r\n")


def split(command, folder):
    run = subprocess.run(command + ["survey.raw"], cwd=folder, capture_output=True)
    files = {}
    for name in sorted(os.listdir(folder)):
        if name != "survey.raw":
            with open(os.path.join(folder, name), "rb") as f:
                files[name] = f.read()
    return run.returncode, run.stdout, files


@unittest.skipUnless(BINARY and REFERENCE, "PELK_SPLIT and PELK_SPLIT_REFERENCE name the builds")
class HugeLineTest(unittest.TestCase):
    def test_a_line_past_4_gib_splits_as_in_the_reference_build(self):
        folders = [tempfile.mkdtemp(prefix="pelk-huge-") for _ in range(2)]
        for folder in folders:
            self.addCleanup(shutil.rmtree, folder)
            write_raw(os.path.join(folder, "survey.raw"))
        self.assertGreater(os.path.getsize(os.path.join(folders[0], "survey.raw")), 1 << 32)
        tested = split(RUNNER + [BINARY], folders[0])
        reference = split([os.path.abspath(REFERENCE)], folders[1])
        self.assertEqual(tested[0], 0, tested[1])
        self.assertEqual(tested, reference)
        self.assertIn(b"A" + b"\0" * 511 + b" \r\nafter \r\n", tested[2]["CR100.raw"])


if __name__ == "__main__":
    unittest.main()
