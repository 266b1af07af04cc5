#!/usr/bin/env python3
"""pelk-split --json: the report for programs, read as a program reads it.

    PELK_SPLIT=path/to/pelk-split [PELK_SPLIT_RUNNER=wine] python3 json_test.py

Each report is parsed whole (standard output holds nothing else) and
compared field by field with the files the split wrote and its exit status.
"""
import json
import os
import shutil
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pelk_split_test import (BINARY, RUNNER, WORKED_EXAMPLE, Folder, head,  # noqa: E402
                             run_pelk_split, snapshot)

REFUSED = b"1\r\nCR\r\nd\r\nd\r\n\r\n" + head(2, b"CR", b"     100")
BAD_NUMBER = head(1, b"CR", b"     100") + b"2\nCR\nd\n\n12abc\nCR\nx\nx\n\n"
# The worked example's outputs: blocks copied to each.
WORKED_BLOCKS = {b"CR100.raw": 3, b"SYNC#.raw": 1, b"CR200.raw": 2}


class JsonTestCase(unittest.TestCase):
    def folder(self, files):
        folder = Folder(files)
        self.addCleanup(folder.remove)
        return folder

    def report(self, folder, *args):
        done = run_pelk_split(["--json"] + list(args), folder.path)
        document = json.loads(done.stdout.decode("utf-8"))  # all of it, or it fails
        self.assertEqual(document["exit_status"], done.returncode)
        self.assertEqual(document["program"], "pelk-split")
        return document, done.returncode, done.stderr.decode("utf-8", "replace")

    def name_bytes(self, entry, key):
        """The exact bytes of a name field: its _hex twin when there is one."""
        if key + "_hex" in entry:
            return bytes.fromhex(entry[key + "_hex"])
        return entry[key].encode("utf-8")

    def assert_outputs_are_the_files(self, outputs, folder, sub=""):
        """Each output entry against the file of its name on disk."""
        files = folder.files(sub)
        for output in outputs:
            name = self.name_bytes(output, "name")
            with self.subTest(output=name):
                content = files[name]
                self.assertEqual((output["lines"], output["bytes"]),
                                 (content.count(b"\n"), len(content)))
                self.assertEqual(output["kind"], "log" if name == b"Pelk.log" else "output")


class SystemAnswerTest(JsonTestCase):
    @unittest.skipIf(RUNNER or os.name != "posix" or not shutil.which("setpriv") or
                     os.geteuid() != 0, "a Linux user without the right to write, as root")
    def test_what_the_system_said_ends_the_words_and_stands_in_the_report(self):
        """As a user who may read the raw file but not write beside it: the
        system's own answer, EACCES, under the plain words and in --json."""
        folder = self.folder({b"line.raw": WORKED_EXAMPLE})
        program = os.path.join(folder.path, "pelk-split")
        shutil.copy(BINARY, program)
        os.chmod(folder.path, 0o555)
        self.addCleanup(os.chmod, folder.path, 0o755)
        before = snapshot(folder.path)
        user = ["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"]
        for args in ([], ["--json"]):
            with self.subTest(args=args):
                done = subprocess.run(user + [program] + args + ["line.raw"], cwd=folder.path,
                                      stdin=subprocess.DEVNULL, capture_output=True, timeout=120,
                                      check=False)
                stderr = done.stderr.decode().splitlines()
                self.assertEqual(done.returncode, 9, stderr)
                self.assertEqual(stderr[2], "pelk-split: The system said: EACCES, Permission "
                                            "denied.")
                if args:
                    fatal = json.loads(done.stdout.decode())["files"][0]["fatal"]
                    self.assertEqual(fatal["system_error"],
                                     {"code": 13, "name": "EACCES", "text": "Permission denied"})
        self.assertEqual(snapshot(folder.path), before)


class JsonReportTest(JsonTestCase):
    def test_a_split(self):
        folder = self.folder({b"line.raw": WORKED_EXAMPLE})
        document, status, _ = self.report(folder, "line.raw")
        self.assertEqual(status, 0)
        self.assertEqual((document["dry_run"], document["options"]),
                         (False, {"discard_sync": False, "discard_skip": False, "no_log": False,
                                  "block_writes": False, "keep_going": False,
                                  "output_dir": None}))
        [entry] = document["files"]
        self.assertEqual((entry["path"], entry["outcome"], entry["exit_status"]),
                         ("line.raw", "split", 0))
        self.assertEqual(entry["counts"], {"found": 6, "copied": 6, "discarded": 0})
        self.assertNotIn("fatal", entry)
        names = [self.name_bytes(output, "name") for output in entry["outputs"]]
        self.assertEqual(sorted(names), sorted(set(folder.files()) - {b"line.raw"}))
        self.assert_outputs_are_the_files(entry["outputs"], folder)
        blocks = {self.name_bytes(output, "name"): output["blocks"] for output in entry["outputs"]}
        self.assertEqual(blocks, {**WORKED_BLOCKS, b"Pelk.log": 0})
        self.assertEqual(sum(blocks.values()), entry["counts"]["copied"])

    def test_options_and_a_dry_run_that_matches_the_split(self):
        old = b"".join(b"old line %d\r\n" % i for i in range(50))
        raw = WORKED_EXAMPLE + b"\r\n\r\n" + head(7, b"TD      x", b"     300")
        files = {b"line.raw": raw, b"CR100.raw": old, b"TD300.raw": old}
        folder = self.folder(files)
        before = snapshot(folder.path)
        dry, status, _ = self.report(folder, "-n", "--discard-skip", "--discard-sync", "line.raw")
        self.assertEqual(snapshot(folder.path), before, "a dry run wrote")
        self.assertEqual(status, 0)
        self.assertTrue(dry["dry_run"])
        self.assertEqual(dry["options"], {"discard_sync": True, "discard_skip": True,
                                          "no_log": False, "block_writes": False,
                                          "keep_going": False, "output_dir": None})
        split, _, _ = self.report(folder, "--discard-skip", "--discard-sync", "line.raw")
        [would], [did] = dry["files"], split["files"]
        self.assertEqual(would["counts"], did["counts"])
        self.assertEqual(would["counts"], {"found": 7, "copied": 4, "discarded": 3})
        on_disk = {b"CR100.raw": "replaced", b"CR200.raw": "new", b"TD300.raw": "kept",
                   b"Pelk.log": "new"}
        self.assertEqual({self.name_bytes(o, "name"): o["on_disk"] for o in would["outputs"]},
                         on_disk)
        self.assertEqual([{k: v for k, v in o.items() if k != "on_disk"} for o in would["outputs"]],
                         did["outputs"])
        self.assertNotIn("on_disk", did["outputs"][0])
        kept = [o for o in did["outputs"] if o["name"] == "TD300.raw"]
        self.assertEqual((kept[0]["lines"], kept[0]["bytes"]), (0, 0), "opened, never written")
        self.assert_outputs_are_the_files([o for o in did["outputs"] if o is not kept[0]], folder)

    def test_a_refused_file(self):
        folder = self.folder({b"line.raw": REFUSED})
        for args in (["line.raw"], ["-n", "line.raw"]):
            with self.subTest(args=args):
                document, status, stderr = self.report(folder, *args)
                [entry] = document["files"]
                self.assertEqual((status, entry["outcome"], entry["exit_status"], entry["outputs"]),
                                 (1, "refused", 1, []))
                self.assertEqual(entry["reason"],
                                 "its first block (line 1) is a data block, not a head block")
                self.assertIn(entry["reason"], stderr)
                self.assertEqual(entry["counts"], {"found": 0, "copied": 0, "discarded": 0})
        self.assertEqual(folder.files(), {b"line.raw": REFUSED})

    def test_a_fatal_error_with_what_was_written_before_it(self):
        for args in (["-n", "line.raw"], ["line.raw"]):
            with self.subTest(args=args):
                folder = self.folder({b"line.raw": BAD_NUMBER})
                document, status, stderr = self.report(folder, *args)
                [entry] = document["files"]
                self.assertEqual((status, entry["outcome"], entry["exit_status"]),
                                 (59, "fatal", 59))
                fatal = entry["fatal"]
                self.assertEqual((fatal["number"], fatal["unit"], fatal["path"]),
                                 (59, -5, "Internal List-Directed Read"))
                told = ["pelk-split: " + fatal["message"], "pelk-split: " + fatal["plain_words"]]
                if "-n" not in args:
                    # What the split left, which a dry run never writes.
                    self.assertEqual((entry["earlier_files_kept"], entry["new_files"]),
                                     (0, ["Pelk.log", "CR100.raw"]))
                    before = entry["new_files_hold_blocks_before"]
                    self.assertEqual(before, fatal["place"])
                    told.append("pelk-split: Pelk.log and CR100.raw are new and hold only the "
                                "blocks before line %d." % before["line"])
                else:
                    self.assertNotIn("new_files", entry)
                self.assertEqual(stderr.splitlines(), told)
                self.assertEqual(entry["counts"], {"found": 2, "copied": 2, "discarded": 0})
                self.assertEqual([(o["name"], o["blocks"]) for o in entry["outputs"]],
                                 [("CR100.raw", 2), ("Pelk.log", 0)])
                if "-n" not in args:
                    self.assert_outputs_are_the_files(entry["outputs"], folder)

    def test_several_files_each_with_its_own_outcome(self):
        folder = self.folder({b"a/line.raw": WORKED_EXAMPLE, b"b/line.raw": REFUSED,
                              b"c/line.raw": BAD_NUMBER, b"d/line.raw": WORKED_EXAMPLE})
        args = ["a/line.raw", "b/line.raw", "c/line.raw", "d/line.raw"]
        document, status, _ = self.report(folder, *args)
        self.assertEqual(status, 1, "the first FILE that did not split")
        self.assertEqual([(e["path"], e["outcome"], e["exit_status"]) for e in document["files"]],
                         [("a/line.raw", "split", 0), ("b/line.raw", "refused", 1),
                          ("c/line.raw", "fatal", 59), ("d/line.raw", "split", 0)])
        for entry, sub in zip(document["files"], "abcd"):
            self.assert_outputs_are_the_files(entry["outputs"], folder, sub)

    def test_files_that_would_meet_are_not_tried(self):
        folder = self.folder({b"x.raw": WORKED_EXAMPLE, b"y.raw": WORKED_EXAMPLE})
        document, status, stderr = self.report(folder, "x.raw", "y.raw")
        self.assertEqual(status, 2)
        self.assertEqual(document["usage_error"], "x.raw and y.raw would both write CR100.raw: "
                         "give each its own folder with -o DIR/{name}")
        # Not begun: no exit status of their own.
        self.assertEqual(document["files"], [
            {"path": "x.raw", "outcome": "not_tried", "reason": document["usage_error"]},
            {"path": "y.raw", "outcome": "not_tried", "reason": document["usage_error"]}])
        self.assertEqual(stderr.splitlines()[0], "pelk-split: " + document["usage_error"])
        self.assertEqual(sorted(folder.files()), [b"x.raw", b"y.raw"])
        # A FILE refused before the look: it alone has a reason.
        document, status, _ = self.report(folder, "x.raw", "gone.raw", "y.raw")
        self.assertEqual((status, document["usage_error"]), (2, "gone.raw: no such file"))
        self.assertEqual([f.get("reason") for f in document["files"]],
                         [None, "no such file", None])

    def test_a_wrong_option_gives_no_report(self):
        folder = self.folder({b"x.raw": WORKED_EXAMPLE})
        done = run_pelk_split(["--json", "--dryrun", "x.raw"], folder.path)
        self.assertEqual((done.returncode, done.stdout), (2, b""))

    @unittest.skipIf(RUNNER, "names are bytes on Linux; Windows names are Unicode")
    def test_names_that_are_not_utf8_survive(self):
        raw_name = b"caf\xe9 line.raw"
        folder = self.folder({raw_name: head(1, b"CR\xe9", b"     100")})
        document, status, _ = self.report(folder, os.fsdecode(raw_name))
        self.assertEqual(status, 0)
        [entry] = document["files"]
        self.assertEqual(entry["path"], "caf\ufffd line.raw", "readable, the stray byte marked")
        self.assertEqual(self.name_bytes(entry, "path"), raw_name)
        output = next(o for o in entry["outputs"] if o["kind"] == "output")
        self.assertEqual(self.name_bytes(output, "name"), b"CR\xe9100.raw")
        self.assertIn(b"CR\xe9100.raw", folder.files())
        log = next(o for o in entry["outputs"] if o["kind"] == "log")
        self.assertNotIn("name_hex", log, "a UTF-8 name has no _hex twin")
        self.assert_outputs_are_the_files(entry["outputs"], folder)


if __name__ == "__main__":
    if not BINARY:
        sys.exit("set PELK_SPLIT to the pelk-split executable")
    unittest.main()
