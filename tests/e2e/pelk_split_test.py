#!/usr/bin/env python3
"""End-to-end tests of the pelk-split executable.

    PELK_SPLIT=path/to/pelk-split [PELK_SPLIT_RUNNER=wine] python3 pelk_split_test.py

Each test makes a fresh folder, writes its raw file there, runs the real
binary with the folder as working directory and a relative file name, and
compares standard output, the exit status and every file in the folder byte
for byte. PELK_MODEL_CASES sets how many generated raw files are compared
with the model (default 300), each split with and without --block-writes.
"""
import os
import random
import re
import shlex
import shutil
import stat
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import split_model  # noqa: E402

BINARY = os.path.abspath(os.environ["PELK_SPLIT"]) if os.environ.get("PELK_SPLIT") else ""
RUNNER = shlex.split(os.environ.get("PELK_SPLIT_RUNNER", ""))
# The Windows build; a runner alone may also be qemu running a Linux build.
WINDOWS = BINARY.lower().endswith(".exe")
MODEL_CASES = int(os.environ.get("PELK_MODEL_CASES", "300"))

WORKED_EXAMPLE = (
    b"1\r\nCR\r\nOPER\r\nfifteen chars..     100\r\n\r\n"
    b"2\r\nCR\r\nd1\r\nd2\r\nd3\r\n\r\n"
    b"3\r\nSYNC\r\ns1\r\ns2\r\n\r\n"
    b"4\r\nCR      x\r\nk1\r\nk2\r\n\r\n"
    b"5\r\nCR\r\nOPER\r\nfifteen chars..     200\r\n\r\n"
    b"6\r\nZZ\r\nz1\r\nz2"
)


# Stands for the test's folder in an expected message.
FOLDER = "<folder>"


def in_folder(name):
    return FOLDER + ("\\" if WINDOWS else "/") + name


def system_path(path):
    """`path` as the program under test names it: on Wine's drive Z: (the
    Unix root) for the Windows build."""
    return "Z:" + path.replace("/", "\\") if WINDOWS else path


def head(number, method, line, rest=b""):
    return (b"%d\r\n%-8s head\r\nOPER\r\nSurvey line:   %s%s\r\n\r\n"
            % (number, method, line, rest))


class Folder:
    """A fresh folder holding the files of one test."""

    def __init__(self, files):
        self.path = tempfile.mkdtemp(prefix="pelk-e2e-")
        for name, content in files.items():
            self.write(name, content)

    def write(self, name, content):
        full = os.path.join(self.path, os.fsdecode(name))
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "wb") as out:
            out.write(content)

    def files(self, sub=""):
        folder = os.path.join(self.path, sub)
        result = {}
        for name in os.listdir(folder):
            full = os.path.join(folder, name)
            if os.path.isfile(full):
                with open(full, "rb") as f:
                    result[os.fsencode(name)] = f.read()
        return result

    def remove(self):
        subprocess.run(["chattr", "-R", "-i", self.path], stderr=subprocess.DEVNULL, check=False)
        shutil.rmtree(self.path, ignore_errors=True)


def snapshot(path):
    """Every entry under `path`: kind, content and modification time."""
    result = {}
    for folder, _, names in os.walk(path):
        for name in names + [folder]:
            full = os.path.join(folder, name)
            info = os.lstat(full)
            content = None
            if stat.S_ISREG(info.st_mode):
                with open(full, "rb") as f:
                    content = f.read()
            result[os.path.relpath(full, path)] = (stat.S_IFMT(info.st_mode), content,
                                                   info.st_mtime_ns)
    return result


def run_pelk_split(args, cwd, timeout=120, **kwargs):
    """Runs pelk-split with `args` in `cwd`, its output caught."""
    command = RUNNER + [BINARY] + list(args)
    for _ in (1, 2):
        done = subprocess.run(command, cwd=cwd, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, timeout=timeout, check=False, **kwargs)
        # Every exit of pelk-split that is not --quiet says something. Exit 1
        # with nothing on either stream is Wine failing to start the program,
        # which happens rarely under load: that start is tried once more.
        silent_failure = (done.returncode == 1 and not done.stdout and not done.stderr
                          and "--quiet" not in args and "-q" not in args)
        if not (RUNNER and silent_failure):
            break
        print("Wine did not start pelk-split (exit 1, no output); trying again", file=sys.stderr)
    return done


def run_split(folder, *args, **kwargs):
    done = run_pelk_split(args, folder.path, **kwargs)
    stdout = done.stdout.replace(b"\r\n", b"\n").decode("latin-1")
    stderr = done.stderr.replace(b"\r\n", b"\n").decode("latin-1")
    return done.returncode, stdout.splitlines(), stderr


def options_args(save_skip, save_sync, save_log):
    args = []
    if not save_sync:
        args.append("--discard-sync")
    if not save_skip:
        args.append("--discard-skip")
    if not save_log:
        args.append("--no-log")
    return args


class SplitTestCase(unittest.TestCase):
    def folder(self, files):
        folder = Folder(files)
        self.addCleanup(folder.remove)
        return folder


class FixtureTest(SplitTestCase):
    def test_worked_example_with_three_option_settings(self):
        crlf = b" \r\n"
        cr100 = b"1" + crlf + b"CR" + crlf + b"OPER" + crlf + b"fifteen chars..     100" + crlf + b" \r\n"
        cr100 += b"2" + crlf + b"CR" + crlf + b"d1" + crlf + b"d2" + crlf + b"d3" + crlf + b" \r\n"
        block4 = b"4" + crlf + b"CR      x" + crlf + b"k1" + crlf + b"k2" + crlf + b" \r\n"
        sync = b"3" + crlf + b"SYNC" + crlf + b"s1" + crlf + b"s2" + crlf + b" \r\n"
        cr200 = (b"5" + crlf + b"CR" + crlf + b"OPER" + crlf + b"fifteen chars..     200" + crlf
                 + b" \r\n6" + crlf + b"ZZ" + crlf + b"z1" + crlf + b"z2" + crlf)
        log = (b"T BlkID  Mtd     Line\r\n1     1 CR        100\r\n0     2 CR        100\r\n"
               b"2     3 SYNC        #\r\n0     4 CR        100\r\n1     5 CR        200\r\n"
               b"0     6 CR        200\r\n")
        cases = [
            ("skip discarded", ["--discard-skip"], True, 5, 1,
             {b"CR100.raw": cr100, b"SYNC#.raw": sync, b"CR200.raw": cr200}),
            ("all kept", [], True, 6, 0,
             {b"CR100.raw": cr100 + block4, b"SYNC#.raw": sync, b"CR200.raw": cr200}),
            ("sync and skip discarded", ["--discard-skip", "--discard-sync"], False, 4, 2,
             {b"CR100.raw": cr100, b"CR200.raw": cr200}),
        ]
        for name, args, sync_file, copied, discarded, outputs in cases:
            with self.subTest(name):
                folder = self.folder({b"line.raw": WORKED_EXAMPLE})
                status, stdout, _ = run_split(folder, *args, "line.raw")
                self.assertEqual(status, 0)
                expected = ["Open file OK!", "============", "split block(s) to file:CR100.raw"]
                if sync_file:
                    expected.append("split block(s) to file:SYNC#.raw")
                expected += ["split block(s) to file:CR200.raw", "============",
                             "Found 6 block(s).", "copied %d block(s)." % copied,
                             "discarded %d block(s)." % discarded]
                self.assertEqual(stdout, expected)
                expected_files = {**outputs, b"Pelk.log": log, b"line.raw": WORKED_EXAMPLE}
                self.assertEqual(folder.files(), expected_files)

    def test_refusal_creates_nothing_and_says_why(self):
        raw = b"\r\n \r\n1\r\nCR\r\nd\r\nd\r\n\r\n" + head(2, b"CR", b"     100")
        folder = self.folder({b"line.raw": raw})
        said = ("pelk-split: line.raw: not split: its first block (line 3) is a data block, not a "
                "head block: it is not a receiver's raw file, or its beginning is missing. "
                "Nothing was written. Name the receiver's raw file, or copy it from the receiver "
                "again.\n")
        for quiet in ([], ["-q"], ["-n"]):
            with self.subTest(quiet=quiet):
                status, stdout, stderr = run_split(folder, *quiet, "line.raw")
                self.assertEqual((status, stderr), (1, said))
                if not quiet:
                    self.assertEqual(stdout, ["Open file OK!", "============",
                                              "Require head block ,first!"])
                self.assertEqual(folder.files(), {b"line.raw": raw})

    def test_files_without_a_complete_block(self):
        summary = ["Open file OK!", "============", "============", "Found 0 block(s).",
                   "copied 0 block(s).", "discarded 0 block(s)."]
        for name, raw in [("empty", b""), ("blank lines", b"\r\n  \r\n\n\t\n"),
                          ("three lines", b"\n7\nCR\nOPER")]:
            with self.subTest(name):
                folder = self.folder({b"line.raw": raw})
                status, stdout, _ = run_split(folder, "line.raw")
                self.assertEqual((status, stdout), (0, summary))
                self.assertEqual(folder.files(),
                                 {b"line.raw": raw, b"Pelk.log": b"T BlkID  Mtd     Line\r\n"})

    def test_truncated_last_block_and_leading_sync(self):
        raw = (b"1\nSYNC  gps\nx\ny\n\n2\nCR\nd\nd\n\n" + head(3, b"CR", b"     100")
               + b"4\nCR\nd1\nd2\nd3")
        folder = self.folder({b"line.raw": raw})
        status, stdout, _ = run_split(folder, "line.raw")
        self.assertEqual(status, 0)
        self.assertEqual(stdout[1:3], ["============", "split block(s) to file:SYNC#.raw"])
        self.assertEqual(stdout[-3:], ["Found 4 block(s).", "copied 3 block(s).",
                                       "discarded 1 block(s)."])
        files = folder.files()
        self.assertEqual(files[b"Pelk.log"].splitlines()[1:3],
                         [b"2     1 SYNC        #", b"0     2 SYNC        #"])
        self.assertTrue(files[b"CR100.raw"].endswith(b"4 \r\nCR \r\nd1 \r\nd2 \r\nd3 \r\n"))

    def test_existing_outputs_are_overwritten_or_left_alone(self):
        raw = head(1, b"CR", b"     100") + head(2, b"TD      x", b"     200") + head(3, b"CR", b"     100")
        old = b"".join(b"old line %d\r\n" % i for i in range(100))
        folder = self.folder({b"line.raw": raw, b"CR100.raw": old, b"TD200.raw": old,
                              b"Pelk.log": old})
        status, _, _ = run_split(folder, "--discard-skip", "line.raw")
        self.assertEqual(status, 0)
        files = folder.files()
        self.assertTrue(files[b"CR100.raw"].startswith(b"1 \r\n"))
        self.assertNotIn(b"old line", files[b"CR100.raw"])
        self.assertEqual(files[b"TD200.raw"], old, "opened, never written: unchanged")
        self.assertTrue(files[b"Pelk.log"].startswith(b"T BlkID"))
        self.assertEqual(len(files[b"Pelk.log"].splitlines()), 4)

    def test_outputs_land_in_the_raw_files_folder(self):
        folder = self.folder({b"survey/day 1/line.raw": WORKED_EXAMPLE})
        status, _, _ = run_split(folder, os.path.join("survey", "day 1", "line.raw"))
        self.assertEqual(status, 0)
        self.assertEqual(folder.files(), {})
        self.assertEqual(sorted(folder.files(os.path.join("survey", "day 1"))),
                         [b"CR100.raw", b"CR200.raw", b"Pelk.log", b"SYNC#.raw", b"line.raw"])

    def test_no_log_leaves_an_existing_log_alone(self):
        folder = self.folder({b"line.raw": WORKED_EXAMPLE, b"Pelk.log": b"mine\r\n"})
        status, _, _ = run_split(folder, "--no-log", "line.raw")
        self.assertEqual(status, 0)
        self.assertEqual(folder.files()[b"Pelk.log"], b"mine\r\n")

    def test_fatal_errors(self):
        bad_number = head(1, b"CR", b"     100") + b"12abc\nCR\nx\nx\n\n"
        cases = [
            ("key with a question mark", head(1, b"CR?", b"     100"), 43, "unit 100",
             "file name specification error", []),
            ("key with a slash", head(1, b"CR", b"   L/100"), 29, "unit 100",
             "file not found", []),
            # Names Windows takes for devices: the console's, and COM and
            # LPT with superscript digits (code page 1252). Each is named as
            # the output in the raw file's folder, never as the device.
            ("key CON", head(1, b"CON", b"        "), 43, "unit 100, file " + in_folder("CON.raw"),
             "file name specification error", []),
            ("key NUL.x", head(1, b"NUL.", b"       x"), 43,
             "unit 100, file " + in_folder("NUL.x.raw"), "file name specification error", []),
            ("key CONIN$", head(1, b"CONI", b"      N$"), 43,
             "unit 100, file " + in_folder("CONIN$.raw"), "file name specification error", []),
            ("key conout$", head(1, b"cono", b"     ut$"), 43,
             "unit 100, file " + in_folder("conout$.raw"), "file name specification error", []),
            ("key CON .x", head(1, b"CO", b"N .x    "), 43,
             "unit 100, file " + in_folder("CON .x.raw"), "file name specification error", []),
            ("key AUX  .1", head(1, b"A", b"UX  .1  "), 43,
             "unit 100, file " + in_folder("AUX  .1.raw"), "file name specification error", []),
            ("key COM superscript 1", head(1, b"COM\xb9", b"        "), 43, "unit 100",
             "file name specification error", []),
            ("key LPT superscript 3", head(1, b"LPT\xb3", b"        "), 43, "unit 100",
             "file name specification error", []),
            ("bad block number", bad_number, 59, "unit -5, file Internal List-Directed Read",
             "list-directed I/O syntax error", [b"CR100.raw", b"Pelk.log"]),
        ]
        for name, raw, number, where, text, created in cases:
            with self.subTest(name):
                folder = self.folder({b"line.raw": raw})
                status, stdout, stderr = run_split(folder, "line.raw")
                self.assertEqual(status, number)
                where = where.replace(FOLDER, system_path(folder.path))
                self.assertIn("severe (%d): %s, %s" % (number, text, where), stderr)
                self.assertNotIn("Found", " ".join(stdout))
                self.assertEqual(sorted(folder.files()), sorted([b"line.raw"] + created))
                self.assertEqual(folder.files()[b"line.raw"], raw)
        folder = self.folder({b"line.raw": bad_number})
        run_split(folder, "line.raw")
        self.assertEqual(folder.files()[b"CR100.raw"],
                         b"1 \r\nCR       head \r\nOPER \r\nSurvey line:        100 \r\n \r\n",
                         "every line written before the failure is kept")

    def test_read_only_log_is_fatal_47(self):
        folder = self.folder({b"line.raw": WORKED_EXAMPLE, b"Pelk.log": b"keep me\r\n"})
        log = os.path.join(folder.path, "Pelk.log")
        if subprocess.run(["chattr", "+i", log], stderr=subprocess.DEVNULL, check=False).returncode:
            self.skipTest("chattr +i is not available here")
        status, stdout, stderr = run_split(folder, "line.raw")
        self.assertEqual(status, 47)
        self.assertIn("severe (47): write to READONLY file, unit 12, file ", stderr)
        self.assertIn("Pelk.log", stderr)
        self.assertEqual(stdout, ["Open file OK!", "============", "split block(s) to file:CR100.raw"])
        self.assertEqual(folder.files()[b"Pelk.log"], b"keep me\r\n")
        self.assertEqual(folder.files()[b"CR100.raw"], b"")

    def test_an_output_that_is_the_raw_file_is_refused(self):
        raw = head(1, b"CR", b"     100")
        folder = self.folder({b"CR100.raw": raw})
        status, _, stderr = run_split(folder, "CR100.raw")
        self.assertEqual(status, 30)
        self.assertIn("severe (30): open failure, unit 100", stderr)
        self.assertEqual(folder.files()[b"CR100.raw"], raw)


TRY_HELP = "Try 'pelk-split --help' for more information."


class UsageTest(SplitTestCase):
    def test_each_usage_error_is_one_line_and_a_pointer_to_the_help(self):
        folder = self.folder({b"line.raw": WORKED_EXAMPLE})
        os.mkdir(os.path.join(folder.path, "dir.raw"))
        # On Windows "/?" asks for the help (below); elsewhere it is a path.
        slash = [] if WINDOWS else [(["/?"], "/?: no such file")]
        cases = [
            ([], "no raw file given"),
            (["missing.raw"], "missing.raw: no such file"),
            (["line.raw", ""], "an empty FILE name: no such file"),  # an unset variable
            (["dir.raw"], "dir.raw: a folder, not a raw file: name the raw files in it "
                          "(pelk-split dir.raw/*.raw) or in its folders (pelk-split dir.raw/*/*.raw)"),
            (["line.raw", "line.raw"], "line.raw and line.raw are one raw file, named twice"),
            (["--bogus", "line.raw"], "unknown option --bogus"),
            (["line.raw", "-x"], "unknown option -x"),
            (["-nx", "line.raw"], "unknown option -x"),
            (["---dry-run", "line.raw"], "unknown option ---dry-run; did you mean --dry-run?"),
            (["--dryrun", "line.raw"], "unknown option --dryrun; did you mean --dry-run?"),
            (["-dry-run", "line.raw"], "unknown option -dry-run; did you mean --dry-run?"),
            (["--quite", "line.raw"], "unknown option --quite; did you mean --quiet?"),
            (["--no-logs", "line.raw"], "unknown option --no-logs; did you mean --no-log?"),
            (["-v", "line.raw"], "unknown option -v; did you mean -V?"),
            (["--discard", "line.raw"], "unknown option --discard"),  # two are as near
            (["--no-log=yes", "line.raw"], "option --no-log takes no value"),
            (["--dry-run=", "line.raw"], "option --dry-run takes no value"),
            (["-q=1", "line.raw"], "option -q takes no value"),
            (["--help=all"], "option --help takes no value"),
            (["--keep-going=1", "line.raw"], "option --keep-going takes no value"),
            (["line.raw", "-o"], "option -o needs a value"),
            (["line.raw", "-qo"], "option -o needs a value"),
            (["--output-dir=", "line.raw"], "option --output-dir needs a value"),
            (["--output-dir", "", "line.raw"], "option --output-dir needs a value"),
            (["-o", "", "line.raw"], "option -o needs a value"),
            (["-qo", "", "line.raw"], "option -o needs a value"),
            (["-o", "nowhere", "line.raw"], "nowhere: no such folder"),
            (["-o", "line.raw", "line.raw"], "line.raw: not a folder"),
            (["-o", "dir.raw", "--output-dir=dir.raw", "line.raw"],
             "option --output-dir given more than once"),
        ] + slash
        for args, problem in cases:
            with self.subTest(args=args):
                status, stdout, stderr = run_split(folder, *args)
                self.assertEqual((status, stdout, stderr.splitlines()),
                                 (2, [], ["pelk-split: " + problem, TRY_HELP]))
                self.assertEqual(folder.files(), {b"line.raw": WORKED_EXAMPLE})

    @unittest.skipIf(RUNNER or os.name != "posix" or not shutil.which("setpriv"),
                     "a Linux user without the right to read")
    def test_a_file_that_may_not_be_read_is_refused(self):
        folder = self.folder({b"line.raw": WORKED_EXAMPLE})
        raw = os.path.join(folder.path, "line.raw")
        # As a user who is not root (root reads anything), with a copy of the
        # program that user may run.
        program = os.path.join(folder.path, "pelk-split")
        shutil.copy(BINARY, program)
        os.chmod(folder.path, 0o755)
        os.chmod(raw, 0)
        before = snapshot(folder.path)
        user = ["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"]
        done = subprocess.run((user if os.geteuid() == 0 else []) + [program, "line.raw"],
                              cwd=folder.path, stdin=subprocess.DEVNULL, capture_output=True,
                              timeout=120, check=False)
        self.assertEqual((done.returncode, done.stdout, done.stderr.decode().splitlines()),
                         (2, b"", ["pelk-split: line.raw: permission denied", TRY_HELP]))
        self.assertEqual(snapshot(folder.path), before)

    def test_help_and_version_in_every_spelling(self):
        folder = self.folder({b"line.raw": WORKED_EXAMPLE})
        helps = [["--help"], ["-h"], ["line.raw", "-h"], ["-qh"]] + ([["/?"]] if WINDOWS else [])
        for args in helps:
            with self.subTest(args=args):
                status, stdout, stderr = run_split(folder, *args)
                self.assertEqual((status, stderr), (0, ""))
                self.assertEqual(stdout[0], "Usage: pelk-split [OPTION]... FILE...")
                self.assertIn("  -h, --help            show all of the help and exit", stdout)
        for args in [["--version"], ["-V"]]:
            with self.subTest(args=args):
                status, stdout, _ = run_split(folder, *args)
                self.assertEqual(status, 0)
                self.assertEqual(len(stdout), 1)
                self.assertRegex(stdout[0], r"^pelk-split \(Pelk\) \d")
        self.assertEqual(folder.files(), {b"line.raw": WORKED_EXAMPLE})

    def test_after_the_double_dash_everything_is_a_file(self):
        folder = self.folder({b"-h": WORKED_EXAMPLE})
        status, stdout, _ = run_split(folder, "--", "-h")
        self.assertEqual((status, stdout[0]), (0, "Open file OK!"))
        self.assertIn(b"CR100.raw", folder.files())


class ControlBytesTest(SplitTestCase):
    @unittest.skipIf(WINDOWS, "Windows names hold no control characters")
    def test_every_name_printed_shows_its_control_bytes_escaped(self):
        red = b"rx\x1b[31m"  # ESC [31m: what follows would turn red
        refused = b"1\r\nCR\r\nd\r\nd\r\n\r\n"
        bad_number = head(1, b"CR", b"     100") + b"1$7\r\nCR\r\nd\r\nd\r\n\r\n"
        folder = self.folder({red + b"1.raw": WORKED_EXAMPLE, red + b"2.raw": refused,
                              red + b"4.raw": bad_number,
                              b"key.raw": head(1, b"\x1b[7m", b"     100")})
        one, two, four = ("rx\x1b[31m%d.raw" % n for n in (1, 2, 4))
        calls = [
            [one, two],  # the headings, the refusal
            ["-n", one, two],
            ["rx\x1b[31m3.raw"],  # a usage error
            ["--bogus\x1b[31m", one],
            ["-o", "out\x1b[31m", one],
            [four],  # a fatal error's words
            ["-q", "-n", "key.raw"],  # the dry run's table
        ]
        for args in calls:
            with self.subTest(args=args):
                done = run_pelk_split(args, folder.path)
                printed = (done.stdout + done.stderr).decode("utf-8")
                self.assertNotIn("\x1b", printed)
                self.assertIn("\\x1b[", printed)


ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")


# The documents in Markdown: the README and the pages in docs/.
MARKDOWN = ["README.md"] + sorted(os.path.join("docs", name)
                                  for name in os.listdir(os.path.join(ROOT, "docs"))
                                  if name.endswith(".md"))


def transcripts(path, begin, end, unescape):
    """The examples in a document that show a call of pelk-split on the
    sample with what it prints: (arguments, printed lines)."""
    with open(os.path.join(ROOT, path), encoding="utf-8") as f:
        lines = [unescape(line.rstrip("\n")) for line in f]
    found = []
    for i, line in enumerate(lines):
        if line != begin or not lines[i + 1].startswith("$ pelk-split "):
            continue
        body = lines[i + 2:lines.index(end, i + 1)]
        command = lines[i + 1].split("#")[0].split()[2:]
        if body and command[-1].endswith("survey.raw") and "--json" not in command:
            found.append((command[:-1], body))
    return found


class DocumentationTest(SplitTestCase):
    def test_links_between_the_documents_lead_somewhere(self):
        for page in MARKDOWN:
            with open(os.path.join(ROOT, page), encoding="utf-8") as f:
                text = f.read()
            for target in re.findall(r"\]\(([^)#:]+)(?:#[^)]*)?\)", text):
                with self.subTest(page=page, target=target):
                    self.assertTrue(os.path.exists(os.path.join(ROOT, os.path.dirname(page),
                                                                target)))

    def test_examples_show_what_the_program_prints(self):
        with open(os.path.join(ROOT, "samples", "survey.raw"), "rb") as f:
            sample = f.read()
        man = transcripts("docs/man/pelk-split.1.in", ".EX", ".EE",
                          lambda line: line.replace("\\-", "-"))
        pages = [transcripts(page, "```text", "```", lambda line: line) for page in MARKDOWN]
        self.assertGreaterEqual((len(man), sum(map(len, pages))), (2, 2))
        for args, printed in man + [example for page in pages for example in page]:
            with self.subTest(args=args):
                folder = self.folder({b"survey.raw": sample})
                if "--dry-run" in args:  # the examples run dry after a split
                    run_split(folder, "survey.raw")
                status, stdout, _ = run_split(folder, *args, "survey.raw")
                self.assertEqual((status, stdout), (0, printed))

    def test_help_tells_every_outcome_and_exit_status_of_the_man_page(self):
        _, help_lines, _ = run_split(self.folder({}), "--help")
        help_text = " ".join(help_lines)
        with open(os.path.join(ROOT, "docs", "man", "pelk-split.1.in"), encoding="utf-8") as f:
            man = f.read().replace("\\-", "-")
        outcomes = man.split("\n.B outcome\n", 1)[1].split("\n.TP\n", 1)[0]
        exits = man.split("\n.SH EXIT STATUS\n", 1)[1].split("\n.SH ", 1)[0]
        # Each outcome in bold, what it means in brackets under it.
        named = re.findall(r"^\.B (\w+)\n\(", outcomes, re.M)
        self.assertGreaterEqual(len(named), 5)
        for outcome in named:
            self.assertIn(outcome, help_text, "outcome")
        statuses = re.findall(r"\d+", " ".join(re.findall(r"^\.TP\n\.BR? (.*)$", exits, re.M)))
        self.assertGreaterEqual(len(statuses), 7)
        for status in statuses:
            self.assertRegex(help_text, r"\b%s\b" % status, "exit status")

    def test_help_man_page_user_guide_and_readmes_name_every_option(self):
        folder = self.folder({})
        _, help_lines, _ = run_split(folder, "--help")
        options = [option.split(" ")[0] for line in help_lines if line.startswith("  -")
                   for option in line.strip().split("  ")[0].split(", ")]
        self.assertIn("--json", options)
        with open(os.path.join(ROOT, "docs", "man", "pelk-split.1.in"), encoding="utf-8") as f:
            man = f.read().replace("\\-", "-")
        with open(os.path.join(ROOT, "docs", "user-guide.md"), encoding="utf-8") as f:
            readme = f.read()
        synopsis = next(line for line in readme.splitlines() if line.startswith("pelk-split ["))
        release_readmes = {}  # the README.txt of the tarball and of the zips
        for system in ("linux", "windows"):
            with open(os.path.join(ROOT, "packaging", system, "README.txt.in"), encoding="utf-8") as f:
                release_readmes[system] = f.read()
        for option in options:
            with self.subTest(option=option):
                self.assertTrue(re.search(r"^\.(B|BR) .*%s\b" % re.escape(option), man, re.M),
                                "man page")
                if option.startswith("--") and option not in ("--help", "--version"):
                    self.assertRegex(synopsis, r"\[%s[] ]" % re.escape(option))
                else:
                    self.assertTrue("`%s`" % option in readme, "user guide")
                for system, text in release_readmes.items():
                    self.assertTrue(re.search(r"^    %s\b" % re.escape(option), text, re.M) or
                                    re.search(r"^    -\w, %s\b" % re.escape(option), text, re.M),
                                    "README.txt for " + system)


# --- generated raw files, compared with the model -------------------------

METHODS = [b"CR", b"cr", b"Cr", b" CR", b"TDIP", b"tdip", b"AB", b"ABC", b"A B", b"    ", b"SY", b"OPER"]
LINE_FIELDS = [b"     100", b"100     ", b"  100   ", b"     200", b"       ?", b"        ",
               b"      C1", b"       1", b"L1      ", b"    L100"]
FILLER = [b"  0.125  1.5e+01  -23.4", b"ch1\t7.25\t-3", b"\xe4\xb8\xad\xff data", b"x",
          b"\t", b"OPER", b"SYNC", b"  42 not a number line", b"a,b/c"]


def random_line(rng):
    choice = rng.random()
    if choice < 0.05:
        return bytes(rng.choice(b"ab \t9") for _ in range(rng.randint(500, 1100)))
    if choice < 0.10:
        return b"tail blanks" + b" " * rng.randint(1, 600)
    return rng.choice(FILLER) + b" " * rng.randint(0, 3)


def random_number_line(rng, number):
    text = b"%d" % number
    if rng.random() < 0.2:
        text = b"+" + text if number >= 0 else text
    if rng.random() < 0.2:
        text = b" \t" + text
    return text + rng.choice([b"", b"", b" rest", b",7", b"/x", b"\tmore"])


def random_block(rng, number, kind):
    second = random_line(rng)
    if kind == "sync":
        second = b"SYNC" + second
    elif kind in ("head", "data"):
        second = (rng.choice(METHODS) + b"    ")[:4]
        second += rng.choice([b"    ", b"    x", b"    X", b"    x tail", b""])
    third = b"OPER  tx" if kind == "head" else random_line(rng)
    fourth = b"Survey line:   " + rng.choice(LINE_FIELDS) + rng.choice([b"", b" stn 5"])
    if kind == "head" and rng.random() < 0.1:
        fourth = b"Survey line:   L9"  # short: padded with blanks
    lines = [random_number_line(rng, number), second, third, fourth]
    lines += [random_line(rng) for _ in range(rng.randint(0, 6))]
    return lines[:rng.choice([1, 2, 3, 4, 4, 4, 5, 6, 8, 10])]


def random_raw(rng):
    parts = []
    eol = lambda: rng.choice([b"\n", b"\r\n", b"\r\n"])
    for _ in range(rng.randint(0, 3)):
        parts.append(rng.choice([b"", b"  ", b"\t", b"\r"]) + eol())
    kinds = rng.choice([["head", "data", "data", "sync"], ["head", "data"], ["sync", "data", "head"]])
    first = rng.choice(["head"] * 6 + ["sync"] * 3 + ["data"])
    number = rng.choice([1, 0, -5, 99990, 123456])
    for index in range(rng.randint(1, 14)):
        kind = first if index == 0 else rng.choice(kinds)
        for line in random_block(rng, number, kind):
            parts.append(line + eol())
        parts.append(b" " * rng.randint(0, 2) + eol())
        for _ in range(rng.choice([0, 0, 0, 1, 2])):
            parts.append(rng.choice([b"", b"   ", b"\t ", b"\r"]) + eol())
        number += rng.choice([1, 1, 1, 2, -3])
    raw = b"".join(parts)
    cut = rng.random()
    if cut < 0.15:
        raw = raw.rstrip(b"\r\n ")
    elif cut < 0.25:
        raw = raw[:rng.randint(0, len(raw))]
    return raw


class ModelTest(SplitTestCase):
    def test_generated_raw_files_split_as_the_model_says(self):
        rng = random.Random(20261212)
        for case in range(MODEL_CASES):
            raw = random_raw(rng)
            options = (rng.random() < 0.7, rng.random() < 0.7, rng.random() < 0.8)
            try:
                status, files, refused = split_model.split(raw, *options, existing={b"line.raw": raw})
            except ValueError:
                continue  # a cut left a bad block number: not what this test is about
            # Under Wine, where each start costs much more, every third case
            # is split with block writes too.
            both = not RUNNER or case % 3 == 0
            for writes in ([], ["--block-writes"]) if both else ([],):
                with self.subTest(case=case, writes=writes):
                    folder = self.folder({b"line.raw": raw})
                    code, stdout, stderr = run_split(folder, *options_args(*options), *writes,
                                                     "line.raw")
                    self.assertEqual(code, 1 if refused else 0, (stdout, stderr))
                    self.assertEqual(stdout, ["Open file OK!"] + status)
                    actual = folder.files()
                    self.assertEqual(sorted(actual), sorted(files))
                    for name in files:
                        self.assertEqual(actual[name], files[name], name)


if __name__ == "__main__":
    if not BINARY:
        sys.exit("set PELK_SPLIT to the pelk-split executable")
    unittest.main()
