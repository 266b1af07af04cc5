#!/usr/bin/env python3
"""End-to-end tests of what a field user asks next: where a damaged raw file
is damaged, a split that keeps going past damaged block numbers, and
outputs in a folder of the user's choice.

    PELK_SPLIT=path/to/pelk-split [PELK_SPLIT_RUNNER=wine] python3 field_test.py
"""
import json
import os
import shutil
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pelk_split_test import (BINARY, RUNNER, TRY_HELP, WORKED_EXAMPLE, SplitTestCase,  # noqa: E402
                             head, run_pelk_split, run_split, snapshot)

HERE = os.path.dirname(os.path.abspath(__file__))
with open(os.path.join(HERE, "..", "..", "samples", "survey.raw"), "rb") as sample_file:
    SAMPLE = sample_file.read()
SEVERE_NUMBER = ("pelk-split: severe (59): list-directed I/O syntax error, unit -5, "
                 "file Internal List-Directed Read")
CR_LF = b"\r\n"


def block_starts(raw):
    """(line from 1, offset) of every block's first line in `raw`."""
    starts = []
    offset = 0
    block_starts_here = True
    for number, line in enumerate(raw.split(b"\n")[:-1], start=1):
        if block_starts_here and line.strip():
            starts.append((number, offset))
            block_starts_here = False
        if not line.rstrip(b"\r").strip(b" "):
            block_starts_here = True
        offset += len(line) + 1
    return starts


def spoiled(raw, line, text):
    """`raw` with line `line` (from 1) replaced by `text`, its line end kept."""
    lines = raw.split(b"\n")
    lines[line - 1] = text + (b"\r" if lines[line - 1].endswith(b"\r") else b"")
    return b"\n".join(lines)


def grouped(number):
    return "{:,}".format(number)


class FieldTestCase(SplitTestCase):
    def split(self, raw, *args):
        """A split of `raw` as survey.raw in a folder of its own: status,
        stdout, stderr and the files beside it."""
        folder = self.folder({b"survey.raw": raw})
        status, stdout, stderr = run_split(folder, *args, "survey.raw")
        files = folder.files()
        del files[b"survey.raw"]
        return status, stdout, stderr, files

    def report(self, raw, *args):
        folder = self.folder({b"survey.raw": raw})
        done = run_pelk_split(["--json"] + list(args) + ["survey.raw"], folder.path)
        return json.loads(done.stdout.decode("utf-8")), done.returncode


class LongLineTest(FieldTestCase):
    def test_lines_over_512_characters_are_cut_and_said(self):
        """A line of the format holds 512 characters: a longer one is cut in
        its output, as ever, and pelk-split says how many it cut and where
        the first is; a line of exactly 512 is whole."""
        starts = block_starts(SAMPLE)
        first, second = starts[5][0] + 1, starts[20][0] + 2
        raw = spoiled(spoiled(SAMPLE, first, b"CRL " + b"6" * 596), second, b"x" * 512)
        # 300 MB in one line, the last of the file.
        raw += b"9\r\nCRL \r\n" + b"L" * 300_000_000 + b"\r\n"
        status, _, stderr, files = self.split(raw)
        self.assertEqual((status, stderr.splitlines()),
                         (0, ["pelk-split: cut 2 line(s) longer than 512 characters: first at "
                              "line %s" % grouped(first)]))
        self.assertIn(b"CRL " + b"6" * 508 + b" \r\n", b"".join(files.values()))
        self.assertIn(b"x" * 512 + b" \r\n", b"".join(files.values()))
        self.assertIn(b"L" * 512 + b" \r\n", b"".join(files.values()))
        document, _ = self.report(raw)
        cut = document["files"][0]["cut_lines"]
        self.assertEqual((cut["count"], cut["first"]["line"]), (2, first))


class DamageTest(FieldTestCase):
    def test_a_damaged_raw_file_says_where(self):
        starts = block_starts(SAMPLE)
        line, offset = starts[20]
        cases = [
            ("a block number", b"1$7       1", '"1$7       1"', SEVERE_NUMBER,
             "A block at line {} (byte {}) of survey.raw does not begin with its block number: "
             "{}. Mend that line in a text editor and split again. Or split with --keep-going, "
             "which splits a block with a damaged number like any other and goes on."),
            ("a value too long", b"7" * 2100, '"' + "7" * 40 + '..."',
             "pelk-split: severe (59): list-directed I/O syntax error, unit 10, file ",
             "A value at line {} (byte {}) of survey.raw cannot be read (a quote never closed, "
             "or a value over 2049 characters long): {}. Mend that line in a text editor and "
             "split again."),
        ]
        for what, text, shown, severe, words in cases:
            with self.subTest(what=what):
                raw = spoiled(SAMPLE, line, text)
                status, _, stderr, _ = self.split(raw)
                [severe_line, plain_line, remains_line] = stderr.splitlines()
                self.assertTrue(remains_line.endswith(
                    " are new and hold only the blocks before line %s." % grouped(line)),
                    remains_line)
                self.assertEqual(status, 59)
                self.assertTrue(severe_line.startswith(severe), severe_line)
                self.assertEqual(plain_line, "pelk-split: " +
                                 words.format(grouped(line), grouped(offset), shown))
                document, _ = self.report(raw)
                self.assertEqual("pelk-split: " + document["files"][0]["fatal"]["plain_words"],
                                 plain_line)
                place = document["files"][0]["fatal"]["place"]
                self.assertEqual(place, {"line": line, "offset": offset, "text": shown[1:-1]})

    def test_keep_going_keeps_the_rest_of_the_survey(self):
        starts = block_starts(SAMPLE)
        first, second = starts[6][0], starts[30][0]
        for spoils in ([first], [first, second]):
            raw = SAMPLE
            spoilt = {}  # each spoiled line as copied, and the line it replaced
            for n, line in enumerate(spoils):
                text = b"  %d$7" % n
                spoilt[text + b" "] = SAMPLE.split(b"\n")[line - 1].rstrip(b"\r ") + b" "
                raw = spoiled(raw, line, text)
            for mode in ([], ["--block-writes"]):
                with self.subTest(spoiled=len(spoils), mode=mode):
                    _, clean_out, _, clean = self.split(SAMPLE, *mode)
                    status, stdout, stderr, kept = self.split(raw, "--keep-going", *mode)
                    self.assertEqual((status, stderr), (0, ""))
                    self.assertEqual(stdout, clean_out + [
                        "damaged %d block number(s): first at line %d" % (len(spoils), first)])
                    self.assertEqual(self.mended(kept, spoilt), clean)
                    log = kept[b"Pelk.log"].split(CR_LF)
                    self.assertEqual(len([row for row in log if row[2:7] == b"    ?"]), len(spoils))

                    _, dry, _, _ = self.split(raw, "--keep-going", "--dry-run", *mode)
                    self.assertEqual(dry[:len(stdout)], stdout)
                    document, status = self.report(raw, "--keep-going", *mode)
                    self.assertEqual(status, 0)
                    damaged = document["files"][0]["damaged_blocks"]
                    self.assertEqual([(d["line"], d["text"]) for d in damaged],
                                     [(line, "  %d$7" % n) for n, line in enumerate(spoils)])
                    self.assertEqual(damaged[0]["offset"], starts[6][1])
                    self.assertEqual(document["files"][0]["damaged_block_count"], len(spoils))
                    self.assertTrue(document["options"]["keep_going"])

    def mended(self, files, spoilt):
        """The files of a split that kept going, with every spoiled line put
        back as the clean split copied it, and the log's ? numbers with it."""
        result = {}
        numbers = iter(sorted(spoilt))
        for name, content in files.items():
            lines = content.split(CR_LF)
            if name == b"Pelk.log":
                lines = [row[:2] + b"%5s" % spoilt[next(numbers)].strip() + row[7:]
                         if row[2:7] == b"    ?" else row for row in lines]
            else:
                lines = [spoilt.get(line, line) for line in lines]
            result[name] = CR_LF.join(lines)
        return result

    def test_without_keep_going_nothing_changes(self):
        raw = spoiled(SAMPLE, block_starts(SAMPLE)[6][0], b"1$7")
        status, stdout, _, _ = self.split(raw)
        self.assertEqual(status, 59)
        self.assertFalse(any(line.startswith("damaged") for line in stdout))
        document, _ = self.report(raw)
        self.assertNotIn("damaged_blocks", document["files"][0])


class OutputFolderTest(FieldTestCase):
    def test_outputs_in_the_folder_equal_the_split_beside_the_raw_file(self):
        _, beside_out, _, beside = self.split(SAMPLE)
        for mode in ([], ["--block-writes"], ["--keep-going"]):
            for spelling in (["-o", "out"], ["--output-dir=out"], ["-oout"]):
                with self.subTest(mode=mode, spelling=spelling):
                    folder = self.folder({b"raw/survey.raw": SAMPLE, b"out/keep.txt": b"x"})
                    raw_before = snapshot(os.path.join(folder.path, "raw"))
                    status, stdout, stderr = run_split(folder, *mode, *spelling, "raw/survey.raw")
                    self.assertEqual((status, stderr), (0, ""))
                    self.assertEqual(stdout, beside_out)
                    self.assertEqual(folder.files("out"), {**beside, b"keep.txt": b"x"})
                    self.assertEqual(snapshot(os.path.join(folder.path, "raw")), raw_before)

    def test_the_raw_files_own_folder(self):
        _, _, _, beside = self.split(SAMPLE)
        folder = self.folder({b"raw/survey.raw": SAMPLE})
        status, _, stderr = run_split(folder, "-o", "raw", "raw/survey.raw")
        self.assertEqual((status, stderr), (0, ""))
        self.assertEqual(folder.files("raw"), {**beside, b"survey.raw": SAMPLE})
        # A raw file that is an output of its own split is refused there too.
        folder = self.folder({b"raw/CR100.raw": head(1, b"CR", b"     100")})
        status, _, stderr = run_split(folder, "-o", "raw", "raw/CR100.raw")
        self.assertEqual(status, 30, stderr)
        self.assertEqual(folder.files("raw"), {b"CR100.raw": head(1, b"CR", b"     100")})

    def test_files_that_would_meet_in_the_folder_are_refused(self):
        raws = {b"a/day.raw": head(1, b"CR", b"     100"), b"b/day.raw": head(1, b"CR", b"     100"),
                b"c/day.raw": head(1, b"TD", b"     200")}
        folder = self.folder({**raws, b"out/.keep": b""})
        before = snapshot(folder.path)
        status, stdout, stderr = run_split(folder, "-o", "out", "a/day.raw", "b/day.raw")
        self.assertEqual((status, stdout), (2, []))
        self.assertEqual(stderr.splitlines()[0],
                         "pelk-split: a/day.raw and b/day.raw would both write CR100.raw: "
                         "give each its own folder with -o DIR/{name}")
        self.assertEqual(snapshot(folder.path), before)
        # Without the log, files of other keys do not meet.
        status, _, stderr = run_split(folder, "-o", "out", "--no-log", "a/day.raw", "c/day.raw")
        self.assertEqual((status, stderr), (0, ""))
        self.assertEqual(sorted(folder.files("out")), [b".keep", b"CR100.raw", b"TD200.raw"])

    def test_a_dry_run_and_the_report_tell_of_the_folder(self):
        folder = self.folder({b"raw/survey.raw": SAMPLE, b"out/CRL100.raw": b"old\r\n"})
        before = snapshot(folder.path)
        status, stdout, _ = run_split(folder, "-n", "-o", "out", "raw/survey.raw")
        self.assertEqual(status, 0)
        self.assertEqual(snapshot(folder.path), before, "a dry run wrote")
        on_disk = {row.split()[0]: row.split()[-1] for row in stdout
                   if row.endswith((" new", " replaced"))}
        self.assertEqual(on_disk["CRL100.raw"], "replaced")
        self.assertEqual(on_disk["Pelk.log"], "new")
        done = run_pelk_split(["--json", "-o", "out", "raw/survey.raw"], folder.path)
        document = json.loads(done.stdout.decode("utf-8"))
        self.assertEqual(document["options"]["output_dir"], "out")
        names = sorted(output["name"] for output in document["files"][0]["outputs"])
        self.assertEqual(names, sorted(os.fsdecode(n) for n in folder.files("out")))

    def test_a_write_protected_raw_folder_with_the_outputs_elsewhere(self):
        folder = self.folder({b"card/survey.raw": SAMPLE, "Проект/day 3/.keep".encode(): b""})
        card = os.path.join(folder.path, "card")
        if subprocess.run(["chattr", "+i", card], stderr=subprocess.DEVNULL).returncode != 0:
            self.skipTest("no chattr here")
        status, _, stderr = run_split(folder, "card/survey.raw")
        self.assertEqual(status, 9, "beside the raw file, nothing may be written")
        plain_line = stderr.splitlines()[1]
        self.assertTrue(plain_line.endswith(" Or leave the raw file where it is and write the "
                                            "outputs into a folder you can write: pelk-split -o "
                                            "DIR."), stderr)
        status, _, stderr = run_split(folder, "-o", "Проект/day 3", "card/survey.raw")
        self.assertEqual((status, stderr), (0, ""))
        self.assertIn(b"CRL100.raw", folder.files("Проект/day 3"))
        self.assertEqual(folder.files("card"), {b"survey.raw": SAMPLE})


class NameFolderTest(FieldTestCase):
    """-o DIR/{name}: a folder of its own for each raw file of a day."""

    def test_a_days_files_from_a_write_protected_card(self):
        day = {("rx%d.raw" % n).encode(): SAMPLE * n for n in range(1, 7)}
        alone = {}
        for name, raw in day.items():
            status, _, stderr, alone[name] = self.split(raw)
            self.assertEqual((status, stderr), (0, ""))
            self.assertIn(b"SYNC#.raw", alone[name])
        folder = self.folder({**{b"card/" + name: raw for name, raw in day.items()},
                              "Проект/.keep".encode(): b""})
        card = os.path.join(folder.path, "card")
        if subprocess.run(["chattr", "+i", card], stderr=subprocess.DEVNULL).returncode != 0:
            self.skipTest("no chattr here")
        raws = sorted("card/" + os.fsdecode(name) for name in day)
        status, stdout, stderr = run_split(folder, "-o", "Проект/day 3/{name}", *raws)
        self.assertEqual(status, 2)
        self.assertIn("day 3: no such folder", stderr)
        os.mkdir(os.path.join(folder.path, "Проект", "day 3"))
        status, stdout, stderr = run_split(folder, "-o", "Проект/day 3/{name}", *raws)
        self.assertEqual((status, stderr), (0, ""))
        self.assertEqual([line for line in stdout if line.startswith("== ")],
                         ["== " + raw for raw in raws])
        for name in day:
            stem = os.fsdecode(name)[:-4]
            self.assertEqual(folder.files("Проект/day 3/" + stem), alone[name], stem)
        self.assertEqual(folder.files("card"), day)

    def test_folders_are_checked_first_and_made_only_by_a_split(self):
        one = head(1, b"CR", b"     100")
        folder = self.folder({b"a/day.raw": one, b"b/day.raw": one, b"c/x.y.raw": one,
                              b"out/.keep": b""})
        before = snapshot(folder.path)
        refusals = [
            (["-o", "missing/{name}", "a/day.raw"], "missing: no such folder"),
            (["-o", "a/day.raw/{name}", "a/day.raw"], "a/day.raw: not a folder"),
            (["-o", "out/{name}", "a/day.raw", "b/day.raw"],
             "a/day.raw and b/day.raw would both write CR100.raw: "
             "give each its own folder with -o DIR/{parent}/{name}"),
            (["-n", "-o", "out/{name}", "a/day.raw", "b/day.raw"],
             "a/day.raw and b/day.raw would both write CR100.raw: "
             "give each its own folder with -o DIR/{parent}/{name}"),
        ]
        for args, problem in refusals:
            with self.subTest(args=args):
                status, stdout, stderr = run_split(folder, *args)
                self.assertEqual((status, stdout, stderr.splitlines()[0]),
                                 (2, [], "pelk-split: " + problem))
                self.assertEqual(snapshot(folder.path), before)
        status, stdout, _ = run_split(folder, "-n", "-o", "out/{name}", "a/day.raw")
        self.assertEqual(status, 0)
        self.assertIn(["CR100.raw", "1", "5", "56", "new"], [row.split() for row in stdout])
        self.assertEqual(snapshot(folder.path), before, "a dry run made a folder")
        done = run_pelk_split(["--json", "-o", "out/{name}", "a/day.raw", "c/x.y.raw"],
                              folder.path)
        document = json.loads(done.stdout.decode("utf-8"))
        self.assertEqual([f["output_dir"] for f in document["files"]], ["out/day", "out/x.y"])
        self.assertEqual(document["options"]["output_dir"], "out/{name}")
        self.assertEqual(folder.files("out/day"), folder.files("out/x.y"))
        self.assertIn(b"CR100.raw", folder.files("out/day"))


    @unittest.skipIf(RUNNER or os.geteuid() != 0 or not shutil.which("setpriv"),
                     "Linux, as root: a user without rights, an immutable folder, links")
    def test_a_folder_that_cannot_be_made_is_refused_before_anything(self):
        refused = b"1\r\nCR\r\nd\r\nd\r\n\r\n" + SAMPLE
        nobody = ["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"]
        immutable = ["chattr", "+i"]

        def link_to(target):
            return lambda out: os.symlink(target, os.path.join(out, "rx1"))

        def file_in_the_way(out):
            with open(os.path.join(out, "rx1"), "wb") as f:
                f.write(b"x")

        cases = [  # who runs it, what is done to out/, -o, the folder refused and why
            (nobody, None, "out/{name}", "out/rx1: cannot be made: permission denied"),
            (nobody, None, "out/{parent}/{name}", "out/card: cannot be made: permission denied"),
            ([], immutable, "out/{name}", "out/rx1: cannot be made: permission denied"),
            ([], link_to("nowhere"), "out/{name}",
             "out/rx1: cannot be made: a link of that name is in the way"),
            ([], link_to("/dev/null"), "out/{name}", "out/rx1: not a folder"),
            ([], file_in_the_way, "out/{name}", "out/rx1: not a folder"),
            ([], lambda out: os.symlink("nowhere", os.path.join(out, "card")),
             "out/{parent}/{name}", "out/card: cannot be made: a link of that name is in the way"),
        ]
        for user, spoil, pattern, problem in cases:
            for dry in ([], ["-n"]):
                with self.subTest(user=user, problem=problem, dry=dry):
                    folder = self.folder({b"card/rx1.raw": SAMPLE, b"card/rx2.raw": refused,
                                          b"out/.keep": b""})
                    out = os.path.join(folder.path, "out")
                    # The program and the raw files as the user may reach them.
                    program = os.path.join(folder.path, "pelk-split")
                    shutil.copy(BINARY, program)
                    os.chmod(folder.path, 0o755)
                    if spoil == immutable:
                        subprocess.run(immutable + [out], check=True)
                        self.addCleanup(subprocess.run, ["chattr", "-i", out], check=True)
                    elif spoil:
                        spoil(out)
                    before = snapshot(folder.path)
                    done = subprocess.run(user + [program] + dry + ["-o", pattern, "card/rx1.raw",
                                                                    "card/rx2.raw"],
                                          cwd=folder.path, stdin=subprocess.DEVNULL,
                                          capture_output=True, timeout=120, check=False)
                    self.assertEqual((done.returncode, done.stdout, done.stderr.decode()),
                                     (2, b"", "pelk-split: %s\n%s\n" % (problem, TRY_HELP)))
                    self.assertEqual(snapshot(folder.path), before, "something was made")

    def test_a_refused_raw_file_leaves_no_folder(self):
        folder = self.folder({b"card/rx1.raw": b"1\r\nCR\r\nd\r\nd\r\n\r\n" + SAMPLE,
                              b"card/rx2.raw": SAMPLE, b"out/.keep": b""})
        status, _, stderr = run_split(folder, "-o", "out/{parent}/{name}", "card/rx1.raw",
                                      "card/rx2.raw")
        self.assertEqual(status, 1, stderr)
        self.assertEqual(sorted(os.listdir(os.path.join(folder.path, "out"))), [".keep", "card"])
        self.assertEqual(os.listdir(os.path.join(folder.path, "out", "card")), ["rx2"])

    def test_a_survey_in_one_call(self):
        """-o out/{parent}/{name} survey/*/*.raw: six days of five receivers."""
        raws = {}
        for day in range(1, 7):
            for rx in range(1, 6):
                # Each raw file splits into outputs of its own.
                raws["survey/day%02d/rx%d.raw" % (day, rx)] = (
                    SAMPLE * (1 + (day + rx) % 3) + head(900, b"D%d" % day, b"     %d" % rx))
        alone = {}
        for path, raw in raws.items():
            status, _, stderr, alone[path] = self.split(raw)
            self.assertEqual((status, stderr), (0, ""))
        folder = self.folder({**{path.encode(): raw for path, raw in raws.items()},
                              b"out/.keep": b""})
        before = snapshot(folder.path)
        survey = sorted(raws)  # as the shell gives survey/*/*.raw
        status, stdout, stderr = run_split(folder, "-n", "-o", "out/{parent}/{name}", *survey)
        self.assertEqual((status, stderr), (0, ""))
        self.assertEqual(len([line for line in stdout if line.endswith("  new")]),
                         sum(len(files) for files in alone.values()))
        self.assertEqual(snapshot(folder.path), before, "the dry run made something")
        # Without {parent} the receivers of two days meet.
        status, _, stderr = run_split(folder, "-o", "out/{name}", *survey)
        self.assertEqual(status, 2)
        self.assertRegex(stderr.splitlines()[0],
                         r"^pelk-split: survey/day01/rx1\.raw and survey/day02/rx1\.raw would both "
                         r"write \S+: give each its own folder with -o DIR/\{parent\}/\{name\}$")
        self.assertEqual(snapshot(folder.path), before)
        status, _, stderr = run_split(folder, "-q", "-o", "out/{parent}/{name}", *survey)
        self.assertEqual((status, stderr), (0, ""))
        made = sorted(os.path.relpath(root, os.path.join(folder.path, "out"))
                      for root, _, files in os.walk(os.path.join(folder.path, "out")) if files)
        self.assertEqual(made, ["."] + sorted(path[len("survey/"):-len(".raw")] for path in raws))
        for path in raws:
            self.assertEqual(folder.files("out/" + path[len("survey/"):-len(".raw")]), alone[path],
                             path)


if __name__ == "__main__":
    unittest.main()
