#!/usr/bin/env python3
"""pelk-split on cards whose file system folds letter case: exFAT
(exfat-fuse, on a loop device) and FAT32 (fusefat, on the image file),
mounted through FUSE as a desktop mounts a card, beside a folder on the
disk that keeps letter case.

    PELK_SPLIT=path/to/pelk-split python3 media_test.py   (as root)

Whether two raw files' files meet is asked of the folder they land in:
RX.raw and rx.raw with -o card/{name} would share one folder on a card,
and outputs whose names differ only in letter case one file. Each test
makes fresh images of a few megabytes (sparse) and unmounts and detaches
them, also when it fails. A machine without /dev/fuse skips them; where
/dev/fuse is there, a card that cannot be mounted fails the test.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pelk_split_test import BINARY, WORKED_EXAMPLE, head, run_pelk_split  # noqa: E402

# Two raw files whose only outputs are CRL100.raw and CrL100.raw.
UPPER = head(1, b"CR", b"    L100") + b"2\r\nCR\r\nd1\r\n\r\n"
MIXED = head(1, b"Cr", b"    L100") + b"2\r\nCr\r\nd1\r\n\r\n"
ALONE = ["--no-log", "--discard-sync"]
CARDS = ("exFAT", "FAT32")


def names_and_contents(folder):
    """Every entry under `folder` and the content of each file."""
    result = {}
    for parent, folders, files in os.walk(folder):
        for name in folders + files:
            path = os.path.join(parent, name)
            relative = os.path.relpath(path, folder)
            if os.path.isdir(path):
                result[relative] = None
            else:
                with open(path, "rb") as f:
                    result[relative] = f.read()
    return result


def command(*words):
    subprocess.run(words, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)


class Card:
    """An image of a few megabytes (sparse), mounted as a desktop mounts a card."""

    def __init__(self, kind, path):
        self.kind = kind
        self.path = path
        self.image = path + ".img"
        self.device = None
        self.mounted = False
        self.made = []

    def mount(self):
        os.mkdir(self.path)
        self.made.append(self.path)
        with open(self.image, "xb") as f:
            self.made.append(self.image)
            f.truncate((8 if self.kind == "exFAT" else 40) << 20)  # FAT32: 65525 clusters
        if self.kind == "exFAT":
            command("mkfs.exfat", self.image)
            # Run as root, exfat-fuse takes a block device only.
            self.device = subprocess.run(["losetup", "--find", "--show", self.image], check=True,
                                         capture_output=True, text=True).stdout.strip()
            command("mount.exfat-fuse", self.device, self.path)
        else:
            command("mkfs.fat", "-F", "32", self.image)
            command("fusefat", "-o", "rw+", self.image, self.path)
        self.mounted = True

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self.close()

    def close(self):
        if self.mounted and subprocess.run(["umount", self.path],
                                           stderr=subprocess.DEVNULL).returncode != 0:
            subprocess.run(["umount", "--lazy", self.path], check=False)
        self.mounted = False
        if self.device:
            subprocess.run(["losetup", "--detach", self.device], check=False)
            self.device = None
        while self.made:
            made = self.made.pop()
            (os.rmdir if os.path.isdir(made) else os.remove)(made)


@unittest.skipUnless(BINARY, "PELK_SPLIT names the program")
@unittest.skipUnless(os.path.exists("/dev/fuse"), "this machine has no /dev/fuse")
class CardTest(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="pelk-media-")
        self.addCleanup(shutil.rmtree, self.root, ignore_errors=True)
        self.src = os.path.join(self.root, "src")
        os.mkdir(self.src)
        self.write("src/RX.raw", WORKED_EXAMPLE)
        self.write("src/rx.raw", WORKED_EXAMPLE)
        self.write("src/upper.raw", UPPER)
        self.write("src/mixed.raw", MIXED)

    def write(self, name, content):
        with open(os.path.join(self.root, name), "wb") as f:
            f.write(content)

    def card(self, kind, name="card"):
        """A fresh, empty card of `kind`, mounted at ROOT/name."""
        card = Card(kind, os.path.join(self.root, name))
        self.addCleanup(card.close)
        try:
            card.mount()
        except (OSError, subprocess.CalledProcessError) as error:
            detail = getattr(error, "stderr", b"") or b""
            self.fail(f"cannot mount a {kind} card ({error} {detail!r}): as root, with "
                      "scripts/install-deps.sh test installed")
        self.assertTrue(os.path.ismount(card.path), f"{kind} card not mounted")
        return card

    def split(self, *args):
        done = run_pelk_split(args, self.root)
        return done.returncode, done.stderr.decode("utf-8", "replace")

    def test_raw_files_alike_but_for_letter_case_are_refused_their_name_folders(self):
        """Told by an entry of the card, by the card's folder in its parent,
        or (the card's empty root) by a file made and removed at once; a dry
        run makes none and takes a folder that tells nothing as folding."""
        arrangements = {
            "an empty card": ("card/{name}", lambda card: None),
            "a file on the card": ("card/{name}", lambda card: open(
                os.path.join(card, "Notes.txt"), "wb").close()),
            "an empty folder on the card": ("card/day3/{name}", lambda card: os.mkdir(
                os.path.join(card, "day3"))),
            "one of the folders there": ("card/{name}", lambda card: os.mkdir(
                os.path.join(card, "RX"))),
        }
        for kind in CARDS:
            for arrangement, (folder, arrange) in arrangements.items():
                with self.subTest(card=kind, arranged=arrangement), self.card(kind) as card:
                    arrange(card.path)
                    before = names_and_contents(card.path)
                    for dry_run in (["-n"], []):
                        status, stderr = self.split("-q", *dry_run, "-o", folder,
                                                    "src/RX.raw", "src/rx.raw")
                        self.assertEqual(status, 2, stderr)
                        self.assertIn("pelk-split: src/RX.raw and src/rx.raw would both write",
                                      stderr)
                        self.assertEqual(names_and_contents(card.path), before,
                                         "nothing written")

    def test_outputs_alike_but_for_letter_case_are_refused_one_folder(self):
        for kind in CARDS:
            with self.subTest(card=kind), self.card(kind) as card:
                for dry_run in (["-n"], []):
                    status, stderr = self.split("-q", *dry_run, *ALONE, "-o", "card",
                                                "src/upper.raw", "src/mixed.raw")
                    self.assertEqual(status, 2, stderr)
                    self.assertIn("src/upper.raw and src/mixed.raw would both write CRL100.raw",
                                  stderr)
                    self.assertEqual(names_and_contents(card.path), {})

    def test_an_output_named_as_the_raw_file_but_for_letter_case_is_refused(self):
        """FUSE numbers one file anew for each spelling: only the names tell
        that CRL100.raw is crl100.raw, the raw file being read."""
        for kind in CARDS:
            with self.subTest(card=kind), self.card(kind) as card:
                raw = os.path.join(card.path, "crl100.raw")
                with open(raw, "wb") as f:
                    f.write(UPPER)
                status, stderr = self.split("-q", "card/crl100.raw")
                self.assertEqual(status, 30, stderr)
                self.assertIn("severe (30): open failure, unit 100, file ", stderr)
                with open(raw, "rb") as f:
                    self.assertEqual(f.read(), UPPER)

    def test_a_folder_that_keeps_letter_case_takes_both(self):
        disk = os.path.join(self.root, "disk")
        os.mkdir(disk)
        status, stderr = self.split("-q", "-o", "disk/{name}", "src/RX.raw", "src/rx.raw")
        self.assertEqual(status, 0, stderr)
        split = names_and_contents(disk)
        self.assertEqual(split["RX/CR100.raw"], split["rx/CR100.raw"])
        self.assertEqual(split["RX/Pelk.log"], split["rx/Pelk.log"])
        status, stderr = self.split("-q", *ALONE, "-o", "disk", "src/upper.raw",
                                    "src/mixed.raw")
        self.assertEqual(status, 0, stderr)
        self.assertIn("CRL100.raw", os.listdir(disk))
        self.assertIn("CrL100.raw", os.listdir(disk))


if __name__ == "__main__":
    unittest.main()
