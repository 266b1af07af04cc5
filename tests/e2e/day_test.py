#!/usr/bin/env python3
"""End-to-end tests of pelk-split on a day's work: several raw files in one
call, the refusal of calls whose files would meet, and --dry-run.

    PELK_SPLIT=path/to/pelk-split [PELK_SPLIT_RUNNER=wine] python3 day_test.py
"""
import json
import os
import resource
import shutil
import stat
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pelk_split_test import (BINARY, RUNNER, WORKED_EXAMPLE, Folder, head,  # noqa: E402
                             run_pelk_split, run_split, snapshot)

UNDER_WINE = bool(RUNNER)

REFUSED = b"1\r\nCR\r\nd\r\nd\r\n\r\n" + head(2, b"CR", b"     100")
BAD_KEY = head(1, b"TD", b"     200") + head(2, b"CR?", b"     100")
BAD_NUMBER = head(1, b"CR", b"     100") + b"12abc\nCR\nx\nx\n\n"


class DayTestCase(unittest.TestCase):
    def folder(self, files):
        folder = Folder(files)
        self.addCleanup(folder.remove)
        return folder

    def alone(self, name, raw, *args):
        """A call of its own on a copy of one raw file: status, stdout, files."""
        folder = self.folder({name: raw})
        status, stdout, stderr = run_split(folder, *args, os.fsdecode(name))
        return status, stdout, stderr, folder.files()


class SeveralFilesTest(DayTestCase):
    def test_each_file_as_in_a_call_of_its_own(self):
        raws = [(b"a/one.raw", WORKED_EXAMPLE), (b"b/refused.raw", REFUSED),
                (b"c/bad.raw", BAD_KEY), (b"d/two.raw", WORKED_EXAMPLE)]
        folder = self.folder(dict(raws))
        names = [os.fsdecode(name) for name, _ in raws]
        status, stdout, stderr = run_split(folder, "--discard-skip", *names)
        self.assertEqual(status, 1, "the first file that did not split: the refusal")
        self.assertEqual(stderr.count("severe (43): file name specification error"), 1, stderr)
        expected = []
        for name, raw in raws:
            _, lines, _, files = self.alone(os.path.basename(name), raw, "--discard-skip")
            expected += ["== " + os.fsdecode(name)] + lines
            sub = os.path.dirname(os.fsdecode(name))
            self.assertEqual(folder.files(sub), files, name)
        self.assertEqual(stdout, expected)

    def test_exit_status_is_the_first_files_that_did_not_split(self):
        cases = [([WORKED_EXAMPLE, WORKED_EXAMPLE], 0), ([WORKED_EXAMPLE, BAD_NUMBER, REFUSED], 59),
                 ([REFUSED, BAD_KEY], 1), ([BAD_KEY, BAD_NUMBER, WORKED_EXAMPLE], 43)]
        for raws, expected in cases:
            with self.subTest(expected=expected, files=len(raws)):
                files = {b"%d/line.raw" % i: raw for i, raw in enumerate(raws)}
                folder = self.folder(files)
                status, stdout, stderr = run_split(folder, *sorted(map(os.fsdecode, files)))
                self.assertEqual(status, expected, stderr)
                self.assertEqual(stdout.count("Open file OK!"), len(raws), "every file tried")

    def test_the_last_line_names_each_file_that_did_not_split(self):
        raws = {b"card/rx1.raw": WORKED_EXAMPLE, b"card/rx2.raw": WORKED_EXAMPLE,
                b"card/rx3.raw": BAD_NUMBER, b"card/rx4.raw": WORKED_EXAMPLE,
                b"card/rx5.raw": REFUSED}
        names = sorted(map(os.fsdecode, raws))
        not_split = ("card/rx3.raw (59: damaged block number at line 6), "
                     "card/rx5.raw (1: begins with a data block)")
        for args, last in (([], "3 of 5 raw files split; not split: " + not_split),
                           (["-q"], "3 of 5 raw files split; not split: " + not_split),
                           (["-n"], "3 of 5 raw files would split; would not split: " + not_split)):
            with self.subTest(args=args):
                folder = self.folder({**raws, b"day/.keep": b""})
                status, _, stderr = run_split(folder, *args, "-o", "day/{name}", *names)
                self.assertEqual(status, 59, stderr)
                self.assertEqual(stderr.splitlines()[-1], "pelk-split: " + last)
                made = sorted(os.listdir(os.path.join(folder.path, "day")))
                self.assertEqual(made, [".keep"] if args == ["-n"] else
                                 [".keep", "rx1", "rx2", "rx3", "rx4"], "rx5 was refused")
        done = run_pelk_split(["--json", "-q", "-o", "day/{name}"] + names, folder.path)
        files = json.loads(done.stdout)["files"]
        self.assertEqual([(f["outcome"], f["exit_status"], f.get("reason")) for f in files],
                         [("split", 0, None), ("split", 0, None), ("fatal", 59, None),
                          ("split", 0, None),
                          ("refused", 1,
                           "its first block (line 1) is a data block, not a head block")])
        self.assertEqual(files[2]["fatal"]["place"]["line"], 6)

    def test_quiet_shows_nothing_and_splits_all(self):
        folder = self.folder({b"a/line.raw": WORKED_EXAMPLE, b"b/line.raw": WORKED_EXAMPLE})
        status, stdout, stderr = run_split(folder, "-q", "a/line.raw", "b/line.raw")
        self.assertEqual((status, stdout, stderr), (0, [], ""))
        self.assertIn(b"CR200.raw", folder.files("b"))


class BlockWritesTest(DayTestCase):
    def test_block_writes_change_nothing_but_the_writes(self):
        """Several files, refused and fatal ones among them, split and dry
        run, in words and in JSON: the same status, lines and files with
        --block-writes as without."""
        raws = {b"a/one.raw": WORKED_EXAMPLE, b"b/refused.raw": REFUSED,
                b"c/bad.raw": BAD_NUMBER, b"d/two.raw": WORKED_EXAMPLE * 3}
        names = sorted(map(os.fsdecode, raws))
        for args in (["--discard-skip"], ["--no-log", "--discard-sync"], ["--dry-run"],
                     ["--json"], ["--json", "--dry-run"]):
            with self.subTest(args=args):
                results = []
                for writes in ([], ["--block-writes"]):
                    folder = self.folder(raws)
                    status, stdout, stderr = run_split(folder, *args, *writes, *names)
                    stdout = [line.replace(folder.path, "FOLDER") for line in stdout]
                    # The report names the option, and that is all it may tell apart.
                    stdout = [line for line in stdout if '"block_writes":' not in line]
                    files = {sub: folder.files(sub) for sub in "abcd"}
                    results.append((status, stdout, stderr.replace(folder.path, "FOLDER"), files))
                self.assertEqual(results[0][0], 1)
                self.assertEqual(results[1], results[0])


class CollisionTest(DayTestCase):
    def test_files_that_would_meet_are_refused_before_anything_is_written(self):
        cr100 = head(1, b"CR", b"     100")
        cases = [
            ("one folder, a shared key", [], {b"x.raw": cr100, b"y.raw": cr100},
             ["x.raw", "y.raw"], "x.raw and y.raw would both write CR100.raw: give each its own folder with -o DIR/{name}"),
            ("only Pelk.log shared", [], {b"x.raw": cr100, b"y.raw": head(1, b"TD", b"     200")},
             ["x.raw", "y.raw"], "x.raw and y.raw would both write Pelk.log: give each its own folder with -o DIR/{name}"),
            ("one FILE twice", ["--no-log"], {b"x.raw": cr100}, ["x.raw", "./x.raw"],
             "x.raw and ./x.raw are one raw file, named twice"),
            ("the third meets the first", [],
             {b"x.raw": cr100, b"sub/y.raw": cr100, b"z.raw": WORKED_EXAMPLE},
             ["x.raw", "sub/y.raw", "z.raw"], "x.raw and z.raw would both write CR100.raw: give each its own folder with -o DIR/{name}"),
            ("an output is a later FILE", ["--no-log"],
             {b"x.raw": cr100, b"CR100.raw": head(1, b"TD", b"     200")},
             ["x.raw", "CR100.raw"],
             "CR100.raw is an output of an earlier split of x.raw: name the raw files alone"),
        ]
        # Letter case: one file where the file system ignores it.
        case_pair = ("keys in two letter cases", ["--no-log"],
                     {b"x.raw": cr100, b"y.raw": head(1, b"cr", b"     100")},
                     ["x.raw", "y.raw"], "x.raw and y.raw would both write CR100.raw: "
                     "give each its own folder with -o DIR/{name}")
        if UNDER_WINE:
            cases.append(case_pair)
        for name, args, files, call, message in cases:
            with self.subTest(name):
                folder = self.folder(files)
                before = snapshot(folder.path)
                status, stdout, stderr = run_split(folder, *args, *call)
                self.assertEqual((status, stdout), (2, []))
                self.assertEqual(stderr.splitlines(),
                                 ["pelk-split: " + message,
                                  "Try 'pelk-split --help' for more information."])
                self.assertEqual(snapshot(folder.path), before)

    def test_files_that_do_not_meet_are_split(self):
        cases = [
            ("one folder, no shared key, no log", ["--no-log"],
             {b"x.raw": head(1, b"CR", b"     100"), b"y.raw": head(1, b"TD", b"     200")},
             ["x.raw", "y.raw"], [b"CR100.raw", b"TD200.raw"]),
            ("two folders, the same keys", [], {b"x.raw": WORKED_EXAMPLE, b"b/x.raw": WORKED_EXAMPLE},
             ["x.raw", "b/x.raw"], [b"CR100.raw", b"CR200.raw", b"Pelk.log", b"SYNC#.raw"]),
        ]
        if not UNDER_WINE:
            cases.append(("keys in two letter cases, on a file system that tells them apart",
                          ["--no-log"], {b"x.raw": head(1, b"CR", b"     100"),
                                         b"y.raw": head(1, b"cr", b"     100")},
                          ["x.raw", "y.raw"], [b"CR100.raw", b"cr100.raw"]))
        for name, args, files, call, outputs in cases:
            with self.subTest(name):
                folder = self.folder(files)
                status, stdout, stderr = run_split(folder, *args, *call)
                self.assertEqual(status, 0, stderr)
                self.assertEqual(stdout.count("Open file OK!"), 2)
                self.assertEqual(sorted(set(folder.files()) - {b"x.raw", b"y.raw"}), outputs)


def table(stdout):
    """The rows of a dry run's table after its heading: name -> columns."""
    start = next(i for i, line in enumerate(stdout) if line.startswith("output "))
    rows = {}
    for line in stdout[start + 1:]:
        if line.startswith("total "):
            name, blocks, lines, size = line.split()
            rows[b"total"] = (int(blocks), int(lines), int(size))
            break
        name, blocks, lines, size, on_disk = line.split()
        rows[name.encode()] = (blocks, int(lines), int(size), on_disk)
    return rows


class DryRunTest(DayTestCase):
    def test_writes_nothing_and_tells_what_a_split_writes(self):
        old = b"".join(b"old line %d\r\n" % i for i in range(100))
        raw = WORKED_EXAMPLE + b"\r\n\r\n" + head(7, b"TD      x", b"     300")
        files = {b"line.raw": raw, b"CR100.raw": old, b"TD300.raw": old, b"Pelk.log": old}
        folder = self.folder(files)
        before = snapshot(folder.path)
        status, stdout, stderr = run_split(folder, "--dry-run", "--discard-skip", "line.raw")
        self.assertEqual(status, 0, stderr)
        self.assertEqual(snapshot(folder.path), before, "the folder changed")

        split_folder = self.folder(files)
        split_status, split_stdout, _ = run_split(split_folder, "--discard-skip", "line.raw")
        split_files = split_folder.files()
        self.assertEqual(split_status, 0)
        self.assertEqual(stdout[:len(split_stdout)], split_stdout, "the split's status lines")
        rows = table(stdout)
        total = rows.pop(b"total")
        self.assertEqual(sorted(rows), sorted(set(split_files) - {b"line.raw"}))
        self.assertEqual(total, (5, sum(row[1] for row in rows.values()),
                                 sum(row[2] for row in rows.values())),
                         "blocks copied (the log has none), every line and byte")
        blocks = {b"CR100.raw": "2", b"SYNC#.raw": "1", b"CR200.raw": "2", b"TD300.raw": "0",
                  b"Pelk.log": "-"}
        on_disk = {b"CR100.raw": "replaced", b"SYNC#.raw": "new", b"CR200.raw": "new",
                   b"TD300.raw": "kept", b"Pelk.log": "replaced"}
        for name, (row_blocks, lines, size, row_on_disk) in rows.items():
            with self.subTest(name=name):
                self.assertEqual((row_blocks, row_on_disk), (blocks[name], on_disk[name]))
                written = b"" if row_on_disk == "kept" else split_files[name]
                self.assertEqual((lines, size), (written.count(b"\n"), len(written)))
                if row_on_disk == "kept":
                    self.assertEqual(split_files[name], old, "opened, never written: unchanged")

    def test_fatal_errors_as_the_split_meets_them(self):
        cases = [("bad key", BAD_KEY, 43, None), ("bad block number", BAD_NUMBER, 59, None)]
        # Windows sets no limit a split could reach. Under the sanitizers the
        # run at its limit cannot be checked: their runtime needs a descriptor
        # of its own to inspect the error object and reports a false fault.
        if not UNDER_WINE and not os.environ.get("PELK_SANITIZED"):
            many_keys = b"".join(head(i, b"CR", b"%8d" % i) for i in range(1, 1101))
            cases.append(("more outputs than open files allowed", many_keys, 30,
                          lambda: resource.setrlimit(resource.RLIMIT_NOFILE, (1024, 1024))))
        for name, raw, number, limit in cases:
            with self.subTest(name):
                folder = self.folder({b"line.raw": raw})
                before = snapshot(folder.path)
                status, stdout, stderr = run_split(folder, "-n", "line.raw", preexec_fn=limit)
                self.assertEqual(snapshot(folder.path), before)
                split_status, split_stdout, split_stderr = run_split(folder, "line.raw",
                                                                     preexec_fn=limit)
                self.assertEqual(status, split_status)
                self.assertEqual(status, number)
                # The dry run asks the system less than the split does: what
                # the system said to the split alone is not foretold, nor
                # what the split left (a last line), as it writes nothing.
                told = [line for line in split_stderr.splitlines(True)
                        if not line.startswith("pelk-split: The system said: ")]
                self.assertEqual(stderr, "".join(told[:-1]))
                self.assertRegex(told[-1], r" (is|are) new and holds? only the blocks before")
                self.assertEqual(stdout[:len(split_stdout)], split_stdout)

    @unittest.skipIf(RUNNER, "a Linux folder locked against changes")
    def test_a_locked_folder_is_told_alike_by_the_dry_run(self):
        """An immutable folder (chattr +i) and a read-only medium (an ext4
        image mounted read-only): the dry run says what the split says."""
        folder = self.folder({b"card/line.raw": WORKED_EXAMPLE})
        card = os.path.join(folder.path, "card")
        locks = []
        if subprocess.run(["chattr", "+i", card], stderr=subprocess.DEVNULL).returncode == 0:
            locks.append(("immutable", "You have no right to write "))
            self.addCleanup(subprocess.run, ["chattr", "-i", card])
        for lock, words in locks:
            with self.subTest(lock):
                status, _, stderr = run_split(folder, "-n", "card/line.raw")
                split_status, _, split_stderr = run_split(folder, "card/line.raw")
                self.assertEqual((status, split_status), (9, 9))
                dry, split = stderr.splitlines(), split_stderr.splitlines()
                self.assertEqual(dry[:2], split[:2])
                self.assertTrue(dry[1].startswith("pelk-split: " + words), dry[1])
        if os.geteuid() != 0 or not shutil.which("mkfs.ext4"):
            return
        image = os.path.join(folder.path, "card.img")
        disk = os.path.join(folder.path, "disk")
        os.mkdir(disk)
        with open(image, "wb") as out:
            out.truncate(2 * 1024 * 1024)
        subprocess.run(["mkfs.ext4", "-q", image], check=True)
        subprocess.run(["mount", "-o", "loop", image, disk], check=True)
        self.addCleanup(subprocess.run, ["umount", disk])
        with open(os.path.join(disk, "line.raw"), "wb") as out:
            out.write(WORKED_EXAMPLE)
        subprocess.run(["mount", "-o", "remount,ro", disk], check=True)
        status, _, stderr = run_split(folder, "-n", "disk/line.raw")
        split_status, _, split_stderr = run_split(folder, "disk/line.raw")
        self.assertEqual((status, split_status), (9, 9))
        self.assertEqual(stderr.splitlines()[:2], split_stderr.splitlines()[:2])
        self.assertIn("write-protected or read-only", stderr.splitlines()[1])

    def test_a_folder_under_an_output_name_is_fatal_9(self):
        folder = self.folder({b"line.raw": WORKED_EXAMPLE})
        os.mkdir(os.path.join(folder.path, "SYNC#.raw"))
        before = snapshot(folder.path)
        status, _, stderr = run_split(folder, "--dry-run", "line.raw")
        self.assertEqual(status, 9, stderr)
        self.assertIn("severe (9): permission to access file denied, unit 101, file ", stderr)
        self.assertIn("pelk-split: A folder named SYNC#.raw stands where Pelk must write an output"
                      " file.", stderr)
        self.assertEqual(snapshot(folder.path), before)

    @unittest.skipIf(UNDER_WINE, "Windows programs see no immutable flag before they write")
    def test_an_immutable_log_is_fatal_47(self):
        folder = self.folder({b"line.raw": WORKED_EXAMPLE, b"Pelk.log": b"keep me\r\n"})
        log = os.path.join(folder.path, "Pelk.log")
        if subprocess.run(["chattr", "+i", log], stderr=subprocess.DEVNULL, check=False).returncode:
            self.skipTest("chattr +i is not available here")
        before = snapshot(folder.path)
        status, stdout, stderr = run_split(folder, "--dry-run", "line.raw")
        self.assertEqual(status, 47, stderr)
        self.assertIn("severe (47): write to READONLY file, unit 12, file ", stderr)
        self.assertIn("pelk-split: Pelk.log is read-only (or locked against changes)", stderr)
        self.assertEqual(stdout[:3], ["Open file OK!", "============",
                                      "split block(s) to file:CR100.raw"])
        self.assertEqual(snapshot(folder.path), before)

    def test_several_files(self):
        folder = self.folder({b"a/line.raw": WORKED_EXAMPLE, b"b/line.raw": REFUSED})
        before = snapshot(folder.path)
        status, stdout, stderr = run_split(folder, "--dry-run", "a/line.raw", "b/line.raw")
        self.assertEqual(status, 1, stderr)
        self.assertEqual(snapshot(folder.path), before)
        self.assertEqual([line for line in stdout if line.startswith("== ")],
                         ["== a/line.raw", "== b/line.raw"])
        self.assertEqual(stdout[-1], "no file would be written")


if __name__ == "__main__":
    if not BINARY:
        sys.exit("set PELK_SPLIT to the pelk-split executable")
    unittest.main()
