#!/usr/bin/env python3
"""pelk-split.exe under Wine with raw files wherever a user keeps them.

    PELK_SPLIT=pelk-split.exe PELK_SPLIT_RUNNER=wine-run.sh \
    PELK_SPLIT_LINUX=path/to/linux/pelk-split python3 paths_win32_test.py

Each folder of the table (accented, Cyrillic, CJK, an emoji, blanks, a path
past 260 characters, a Cyrillic file name) holds one raw file, split once by
an absolute and once by a relative path. Every file written and standard
output are compared byte for byte with the Linux build's split of the same
raw file. Wine runs with the ANSI code page 1252 (LANG=C.UTF-8), where keys
with the bytes E9 and 80 have always named files with "é" and "€".
"""
import os
import shlex
import shutil
import subprocess
import tempfile
import time
import unittest

EXE = os.path.abspath(os.environ["PELK_SPLIT"]) if os.environ.get("PELK_SPLIT") else ""
RUNNER = [os.path.abspath(word) if os.path.exists(word) else word
          for word in shlex.split(os.environ.get("PELK_SPLIT_RUNNER", "wine"))]
LINUX = os.path.abspath(os.environ["PELK_SPLIT_LINUX"]) if os.environ.get("PELK_SPLIT_LINUX") else ""


def head(number, method, line):
    return b"%d\r\n%-8s head\r\nOPER\r\nSurvey line:   %s\r\n\r\n" % (number, method, line)


# ASCII keys, and keys with bytes E9 and 80 (in code page 1252: é and €).
RAW = (head(1, b"CR", b"100") + b"2\r\nCR\r\nd1\r\nd2\r\n\r\n"
       + b"3\r\nSYNC\r\ns1\r\n\r\n"
       + head(4, b"CR", b"\xe9t\xe9") + b"5\r\nCR\r\ne1\r\n\r\n"
       + head(6, b"\x80X", b"7") + b"7\r\nCR\r\nx1\r\nx2")

CASES = [
    ("accented", "été", "survey.raw"),
    ("Cyrillic", "Профиль", "survey.raw"),
    ("CJK", "測線資料", "survey.raw"),
    ("emoji", "survey 🌋", "survey.raw"),
    ("blanks", " field  data", "survey 1.raw"),
    ("Cyrillic file name", "lines", "линия.raw"),
    ("past 260 characters",
     os.path.join("a" * 100, "b" * 100, "Глубина" + "c" * 80), "survey.raw"),
]


def windows_path(path):
    """The path Wine's drive Z: (the Unix root) gives `path`."""
    return "Z:" + path.replace("/", "\\")


def windows_name(linux_name):
    """The name an ANSI call of code page 1252 gives the same bytes."""
    return os.fsencode(linux_name).decode("cp1252", errors="surrogateescape")


def read(path):
    with open(path, "rb") as f:
        return f.read()


def outputs(folder, skip):
    return {name: read(os.path.join(folder, name)) for name in os.listdir(folder) if name != skip}


@unittest.skipUnless(EXE and LINUX, "PELK_SPLIT and PELK_SPLIT_LINUX name the two builds")
class AnyFolderTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.reference = tempfile.mkdtemp(prefix="pelk-ref-")
        with open(os.path.join(cls.reference, "survey.raw"), "wb") as f:
            f.write(RAW)
        run = subprocess.run([LINUX, "survey.raw"], cwd=cls.reference, capture_output=True)
        assert run.returncode == 0, run
        cls.expected_stdout = run.stdout
        cls.expected = {windows_name(name): content
                        for name, content in outputs(cls.reference, "survey.raw").items()}

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.reference)

    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="pelk-win-")

    def tearDown(self):
        shutil.rmtree(self.root)

    def split(self, argument):
        run = subprocess.run(RUNNER + [EXE, argument], cwd=self.root, capture_output=True,
                             stdin=subprocess.DEVNULL)
        return run.returncode, run.stdout.replace(b"\r\n", b"\n"), run.stderr

    def test_every_folder_by_absolute_and_relative_path(self):
        for label, folder, file in CASES:
            folder_path = os.path.join(self.root, folder)
            os.makedirs(folder_path)
            raw_path = os.path.join(folder_path, file)
            if label == "past 260 characters":
                self.assertGreater(len(windows_path(raw_path)), 300)
            for how, argument in (("absolute", windows_path(raw_path)),
                                  ("relative", os.path.join(folder, file).replace("/", "\\"))):
                with self.subTest(folder=label, path=how):
                    with open(raw_path, "wb") as f:
                        f.write(RAW)
                    status, stdout, stderr = self.split(argument)
                    self.assertEqual(status, 0, stderr)
                    self.assertEqual(stdout, self.expected_stdout)
                    self.assertEqual(outputs(folder_path, file), self.expected)
                    for name in os.listdir(folder_path):
                        if name != file:
                            os.remove(os.path.join(folder_path, name))


@unittest.skipUnless(EXE and LINUX, "PELK_SPLIT and PELK_SPLIT_LINUX name the two builds")
class WildcardTest(unittest.TestCase):
    """cmd and PowerShell hand `w2\\*.raw` on as typed: pelk-split.exe
    expands it, as the user guide shows."""

    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="pelk-wildcard-")
        self.addCleanup(shutil.rmtree, self.root)
        os.makedirs(os.path.join(self.root, "w2", "old.raw"))  # a folder: not matched
        self.names = ["rx10.raw", "RX2.raw", "rx1.raw", "Профиль 3.raw"]
        for name in self.names:
            with open(os.path.join(self.root, "w2", name), "wb") as f:
                f.write(RAW)
        os.mkdir(os.path.join(self.root, "out"))
        reference = os.path.join(self.root, "reference")
        os.mkdir(reference)
        with open(os.path.join(reference, "survey.raw"), "wb") as f:
            f.write(RAW)
        subprocess.run([LINUX, "-q", "survey.raw"], cwd=reference, check=True)
        self.expected = outputs(reference, "survey.raw")
        shutil.rmtree(reference)

    def split(self, *args):
        run = subprocess.run(RUNNER + [EXE] + list(args), cwd=self.root, capture_output=True,
                             stdin=subprocess.DEVNULL)
        # Each line in the ANSI code page where it can be, else in UTF-8.
        text = [stream.replace(b"\r\n", b"\n").decode("utf-8", "replace")
                for stream in (run.stdout, run.stderr)]
        return run.returncode, text[0], text[1]

    def test_the_user_guides_example_splits_every_file_in_explorers_order(self):
        status, _, stderr = self.split("-q", "-o", "out\\{name}", "w2\\*.raw")
        self.assertEqual(status, 0, stderr)
        folders = sorted(os.listdir(os.path.join(self.root, "out")))
        self.assertEqual(folders, sorted(name[:-4] for name in self.names))
        for folder in folders:
            self.assertEqual(outputs(os.path.join(self.root, "out", folder), None),
                             {windows_name(name): content
                              for name, content in self.expected.items()}, folder)
        status, stdout, stderr = self.split("--dry-run", "-o", "out\\{name}", "w2\\rx?.raw",
                                            "w2\\П*")
        self.assertEqual(status, 0, stderr)
        self.assertEqual([line for line in stdout.splitlines() if line.startswith("== ")],
                         ["== w2\\rx1.raw", "== w2\\RX2.raw", "== w2\\Профиль 3.raw"])

    def test_a_pattern_that_matches_nothing_is_a_usage_error(self):
        before = sorted(os.listdir(os.path.join(self.root, "w2")))
        status, _, stderr = self.split("-o", "out\\{name}", "w2\\*.raw", "w3\\*.raw")
        self.assertEqual(status, 2)
        self.assertIn("pelk-split: w3\\*.raw: no file matches it\n", stderr)
        self.assertEqual(os.listdir(os.path.join(self.root, "out")), [])
        self.assertEqual(sorted(os.listdir(os.path.join(self.root, "w2"))), before)


@unittest.skipUnless(EXE and shutil.which("tmux"), "PELK_SPLIT and tmux")
class ConsoleTest(unittest.TestCase):
    """On a console names show as typed: keys in the ANSI code page, paths
    in any letters."""

    def test_names_show_as_typed(self):
        root = tempfile.mkdtemp(prefix="pelk-console-")
        self.addCleanup(shutil.rmtree, root)
        for folder, file in (("Профиль", "линия.raw"), ("été", "survey.raw")):
            os.makedirs(os.path.join(root, folder))
            with open(os.path.join(root, folder, file), "wb") as f:
                f.write(RAW)
        server = ["tmux", "-L", "pelk-console-%d" % os.getpid()]
        command = " ".join(shlex.quote(word) for word in
                           RUNNER + [EXE, "--dry-run", "Профиль\\линия.raw", "été\\survey.raw"])
        subprocess.run(server + ["new-session", "-d", "-s", "pelk", "-x", "160", "-y", "50",
                                 "-c", root, command + "; sleep 60"], check=True)
        self.addCleanup(subprocess.run, server + ["kill-server"])
        screen = ""
        deadline = time.monotonic() + 120
        while time.monotonic() < deadline and screen.count("on disk") < 2:
            time.sleep(1)
            screen = subprocess.run(server + ["capture-pane", "-p", "-t", "pelk"],
                                    capture_output=True, text=True).stdout
        self.assertIn("== Профиль\\линия.raw", screen, screen)
        self.assertIn("== été\\survey.raw", screen)
        self.assertIn("split block(s) to file:CRété.raw", screen)
        self.assertIn("€X7.raw", screen)


if __name__ == "__main__":
    unittest.main()
