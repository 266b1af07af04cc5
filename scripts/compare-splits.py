#!/usr/bin/env python3
"""Splits every input of a fuzz corpus with two pelk-split builds and
compares all they did: the files written, standard output and error, and
the exit status; and the same for a dry run with --json. A move of code
must leave every split unchanged.

    compare-splits.py OLD_PELK_SPLIT NEW_PELK_SPLIT CORPUS_FOLDER

An input is read as the fuzz target reads it: its first byte chooses the
options (bit 0 keep skip blocks, 1 keep sync blocks, 2 the log, 3 three
bytes of free space that only the fuzz target's disk knows, 4 block writes,
5 keep going, 6 an output folder); the rest is the raw file.
"""
import os
import subprocess
import sys
import tempfile


def options_of(first):
    options = []
    if not first & 1:
        options.append("--discard-skip")
    if not first & 2:
        options.append("--discard-sync")
    if not first & 4:
        options.append("--no-log")
    if first & 16:
        options.append("--block-writes")
    if first & 32:
        options.append("--keep-going")
    if first & 64:
        options += ["-o", "out"]
    return options


def files_in(folder):
    found = {}
    for base, _, names in os.walk(folder):
        for name in names:
            path = os.path.join(base, name)
            with open(path, "rb") as f:
                found[os.path.relpath(path, folder)] = f.read()
    return found


def run(program, raw, options):
    with tempfile.TemporaryDirectory() as folder:
        os.mkdir(os.path.join(folder, "out"))
        with open(os.path.join(folder, "in.raw"), "wb") as f:
            f.write(raw)
        done = subprocess.run([program, *options, "in.raw"], cwd=folder,
                              capture_output=True, timeout=60)
        # The folder's name is the only thing that differs between runs.
        clean = lambda text: text.replace(folder.encode(), b"TMP")
        return (done.returncode, clean(done.stdout), clean(done.stderr),
                files_in(folder))


def main():
    old, new, corpus = (os.path.abspath(arg) for arg in sys.argv[1:4])
    inputs = sorted(os.listdir(corpus))
    differ = 0
    for name in inputs:
        with open(os.path.join(corpus, name), "rb") as f:
            data = f.read()
        if not data:
            continue
        skip = 3 if data[0] & 8 and len(data) >= 3 else 1
        raw = data[skip:]
        for extra in ([], ["-n", "--json"]):
            options = options_of(data[0]) + extra
            if run(old, raw, options) != run(new, raw, options):
                differ += 1
                print(f"differs: {name} {' '.join(options)}")
    print(f"{len(inputs)} inputs, {differ} splits that differ")
    return 1 if differ else 0


if __name__ == "__main__":
    sys.exit(main())
