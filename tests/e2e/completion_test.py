#!/usr/bin/env python3
"""The bash completion of pelk-split, sourced into a real bash.

    PELK_SPLIT=path/to/pelk-split python3 completion_test.py

Completes a command line as bash does on Tab, in a folder of raw files,
other files and folders.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pelk_split_test import BINARY, RUNNER  # noqa: E402

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "packaging",
                      "linux", "pelk-split.bash-completion")


@unittest.skipIf(RUNNER, "bash completion is for Linux")
class CompletionTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="pelk-completion-")
        self.addCleanup(shutil.rmtree, self.folder, True)
        for name in ["a.raw", "b.RAW", "my line.raw", "notes.txt", "-x.raw", "rawfile"]:
            open(os.path.join(self.folder, name), "w").close()
        os.mkdir(os.path.join(self.folder, "day3"))
        open(os.path.join(self.folder, "day3", "rx1.raw"), "w").close()

    def complete(self, *words):
        """What Tab offers for the last of `words` after `pelk-split`."""
        line = ["pelk-split"] + list(words)
        script = ('source "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); '
                  '$(complete -p pelk-split | sed "s/.*-F \\([^ ]*\\) .*/\\1/") pelk-split; '
                  'printf "%s\\n" "${COMPREPLY[@]}"')
        done = subprocess.run(["bash", "--norc", "-c", script, "bash", SCRIPT] + line,
                              cwd=self.folder, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                              check=True)
        self.assertEqual(done.stderr, b"")
        return sorted(filter(None, done.stdout.decode().split("\n")))

    def test_options(self):
        self.assertEqual(self.complete("--d"), ["--discard-skip", "--discard-sync", "--dry-run"])
        self.assertEqual(self.complete("x.raw", "--j"), ["--json"])
        self.assertEqual(self.complete("-"), sorted(help_options() + ["--"]))

    def test_files(self):
        cases = [
            ("", ["a.raw", "b.RAW", "day3", "my line.raw"]),
            ("m", ["my line.raw"]),
            ("day3/", ["day3/rx1.raw"]),
        ]
        for word, offered in cases:
            with self.subTest(word=word):
                self.assertEqual([w for w in self.complete("-n", word) if not w.startswith("-")],
                                 offered)
        self.assertEqual(self.complete("--", "-"), ["-x.raw"], "after --, a FILE")
        for option in ("-o", "--output-dir"):
            with self.subTest(option=option):
                self.assertEqual(self.complete(option, ""), ["day3"], "DIR: folders only")
                self.assertEqual(self.complete(option, "day3/"),
                                 ["day3/{name}", "day3/{parent}/{name}"],
                                 "in a folder, a folder of its own for each raw file")


def help_options():
    """Every option that pelk-split --help lists: the completion offers each."""
    text = subprocess.run([BINARY, "--help"], stdout=subprocess.PIPE, check=True).stdout.decode()
    options = []
    for line in text.splitlines():
        if line.startswith("  -"):
            # "-o, --output-dir DIR": the options without what follows them
            options += [o.split(" ")[0] for o in line.strip().split("  ")[0].split(", ")]
    return options


if __name__ == "__main__":
    if not BINARY:
        sys.exit("set PELK_SPLIT to the pelk-split executable")
    unittest.main()
