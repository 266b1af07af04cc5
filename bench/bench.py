#!/usr/bin/env python3
"""The split benchmark: pelk-split against what its writes cost at least.

Run by scripts/bench.sh, which builds the programs. In one run:
- survey-like raw files of 1 MB, SIZE (200 MB) and 1 GB from make_survey
  (seed 1); on each, alternating, 7 times (3 for 1 GB): the floor
  (write_floor: one write() per line into one file, nothing else), the
  floor with a log (one write more per block, so the split's own writes;
  not for 1 GB), the block floor (block_floor: one write() per block and
  one per log line, and a flush at the end, as pelk-split --block-writes
  would write at most), pelk-split with the default options, with --discard-sync
  --discard-skip and with --block-writes, cp of the file, and a buffered
  awk split, also followed by a sync of its files (the split flushes what
  it wrote, awk does not); medians of wall, user and system time, the peak
  resident memory of each, and ratios of medians of each run against the
  other's run of its round: pelk-split / floor, the default split / floor +
  log, and the block split / awk, / awk + sync, / the default split and /
  the block floor;
- a raw file whose one data line is 1 GB long (sparse), for memory, split
  with and without --block-writes;
- pelk-split.exe under Wine when given: the SIZE survey, alternating, with
  and without --block-writes;
- raw files with 400 and 900 output keys: the time to open each hundred
  output files, read from pelk-split's status lines as they come (also
  pelk-split.exe under Wine when given);
- raw files of a million blocks whose numbers are all damaged (one with
  plain text, one with 60 bytes above 127 in each damaged line), split with
  --keep-going plain, with --json and with -n --json: the peak resident
  memory, which must not grow with the damage, and the time per block
  against the same file undamaged;
- with --only=damaged, nothing but the damaged files;
- with --compare LABEL=PATH (any number of times): another build of
  pelk-split, an earlier commit's say, run with and without --block-writes
  in the same rounds as the rest on the 1 MB and SIZE surveys, so that
  before and after are measured in one sitting under the same load.
Every file made is removed at the end. Nothing here asserts a time.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import time

MB = 1000 * 1000
GB = 1000 * MB


def measure(command, cwd):
    """(wall seconds, user seconds, system seconds, peak resident MB) of a run.

    Through GNU time: a child's peak resident size counts the process it was
    forked from, which must be small, not this Python."""
    stats = os.path.join(cwd, "..", "time.out")
    done = subprocess.run(["/usr/bin/time", "-f", "%e %U %S %M", "-o", stats] + command, cwd=cwd,
                          stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, check=False)
    if done.returncode != 0:
        sys.exit("benchmark: %s failed with %d" % (" ".join(command), done.returncode))
    with open(stats) as f:
        wall, user, system, rss_kb = f.read().split()[-4:]
    os.remove(stats)
    return float(wall), float(user), float(system), int(rss_kb) / 1024


def clear_outputs(folder, keep):
    for name in os.listdir(folder):
        if name != keep:
            os.remove(os.path.join(folder, name))


class Bench:
    def __init__(self, args):
        self.args = args
        self.work = args.work
        self.commands = {
            "floor": lambda raw, out: [args.floor, raw, os.path.join(out, "floor.out")],
            "floor + log": lambda raw, out: [args.floor, raw, os.path.join(out, "floor.out"),
                                             os.path.join(out, "floor.log")],
            "block floor": lambda raw, out: [args.block_floor, raw, os.path.join(out, "floor.out"),
                                             os.path.join(out, "floor.log")],
            "pelk-split": lambda raw, out: [args.pelk_split, raw],
            "pelk-split --block-writes":
                lambda raw, out: [args.pelk_split, "--block-writes", raw],
            "pelk-split --discard-sync --discard-skip":
                lambda raw, out: [args.pelk_split, "--discard-sync", "--discard-skip", raw],
            "cp": lambda raw, out: ["cp", raw, os.path.join(out, "copy.out")],
            "awk (buffered)":
                lambda raw, out: ["awk", "-f", args.awk_script, "-v", "out=" + out, raw],
            # sync with names flushes just those files and the folder (fsync).
            "awk (buffered) + sync":
                lambda raw, out: ["sh", "-c", 'awk -f "$0" -v out="$1" "$2" && sync "$1"/* "$1"',
                                  args.awk_script, out, raw],
        }
        for label, path in args.compare:
            self.commands["pelk-split (%s)" % label] = lambda raw, out, path=path: [path, raw]
            self.commands["pelk-split --block-writes (%s)" % label] = \
                lambda raw, out, path=path: [path, "--block-writes", raw]
        if args.wine_pelk_split:
            wine = [args.wine_runner, args.wine_pelk_split]
            self.commands["pelk-split.exe (Wine)"] = lambda raw, out: wine + [raw]
            self.commands["pelk-split.exe --block-writes (Wine)"] = \
                lambda raw, out: wine + ["--block-writes", raw]

    def survey(self, size, keys=14, data_blocks=12):
        folder = os.path.join(self.work, "survey-%d-%d" % (size, keys))
        os.makedirs(folder, exist_ok=True)
        raw = os.path.join(folder, "survey.raw")
        subprocess.run([self.args.make_survey, str(size), "1", raw, str(keys), str(data_blocks)],
                       check=True)
        return folder, raw

    def throughput(self, size, runs, names):
        folder, raw = self.survey(size)
        out = os.path.join(self.work, "out")
        os.makedirs(out, exist_ok=True)
        results = {name: [] for name in names}
        for _ in range(runs):
            for name in names:  # alternating, so that drift hits all alike
                clear_outputs(folder, "survey.raw")
                clear_outputs(out, None)
                os.sync()  # no run pays for the writeback of the one before
                results[name].append(measure(self.commands[name](raw, out), folder))
        shutil.rmtree(folder)
        shutil.rmtree(out)
        return results

    def resplit(self, size, runs, names):
        """Splits again into the same folder: every output and the log are
        there from the split before, and are replaced."""
        folder, raw = self.survey(size)
        out = os.path.join(self.work, "out")
        os.makedirs(out, exist_ok=True)
        results = {name: [] for name in names}
        for name in names:
            measure(self.commands[name](raw, out), folder)  # the first split, not counted
        for _ in range(runs):
            for name in names:
                os.sync()
                results[name].append(measure(self.commands[name](raw, out), folder))
        shutil.rmtree(folder)
        shutil.rmtree(out)
        return results

    def long_line(self, length, options=()):
        folder = os.path.join(self.work, "long-line")
        os.makedirs(folder, exist_ok=True)
        raw = os.path.join(folder, "long.raw")
        with open(raw, "wb") as out:
            out.write(b"1\r\nCR\r\nOPER\r\nSurvey line:        100\r\n2\r\nCR\r\n")
            out.seek(length - 1, os.SEEK_CUR)  # a hole: the line reads as NUL bytes
            out.write(b"d\r\n\r\n")
        result = measure([self.args.pelk_split] + list(options) + [raw], folder)
        shutil.rmtree(folder)
        return result

    def damaged(self, blocks, high_bytes):
        """(options, wall, user, peak RSS MB, µs per block over the clean file)
        for splits of `blocks` blocks whose numbers are all damaged."""
        folder = os.path.join(self.work, "damaged")
        os.makedirs(folder, exist_ok=True)
        first = b"\xe9" * 60 if high_bytes else b"x"
        files = {}
        for name, number in (("clean.raw", lambda i: b"%d" % i),
                             ("damaged.raw", lambda i: first + b"%d" % i)):
            files[name] = os.path.join(folder, name)
            with open(files[name], "wb") as out:
                out.write(b"1\r\nCR\r\nOPER\r\nSurvey line:        100\r\n\r\n")
                for i in range(2, blocks + 2):
                    out.write(number(i) + b"\r\nCR\r\n d\r\n e\r\n\r\n")
        results = []
        for options in ((), ("--json",), ("-n", "--json")):
            command = [self.args.pelk_split, "--keep-going"] + list(options)
            clean = measure(command + [files["clean.raw"]], folder)
            wall, user, _, rss = measure(command + [files["damaged.raw"]], folder)
            results.append((" ".join(options) or "plain", wall, user, rss,
                            (user - clean[1]) / blocks * 1e6))
        shutil.rmtree(folder)
        return results

    def many_outputs(self, keys, command):
        """Seconds to open each hundred of `keys` output files."""
        folder, raw = self.survey(keys * 1900, keys=keys, data_blocks=1)
        start = time.monotonic()
        process = subprocess.Popen(command + ["survey.raw"], cwd=folder,
                                   stdin=subprocess.DEVNULL, stdout=subprocess.PIPE)
        opened = []
        for line in process.stdout:
            if line.startswith(b"split block(s) to file:"):
                opened.append(time.monotonic() - start)
        if process.wait() != 0:
            sys.exit("benchmark: many outputs: exit status %d" % process.returncode)
        shutil.rmtree(folder)
        marks = [0.0] + [opened[i - 1] for i in range(100, len(opened) + 1, 100)]
        return len(opened), [b - a for a, b in zip(marks, marks[1:])], time.monotonic() - start


def median(values):
    return statistics.median(values)


def print_throughput(title, results):
    print("\n%s" % title)
    print("| command | wall s | user s | sys s | peak RSS MB |")
    print("|---|---|---|---|---|")
    medians = {}
    for name, runs in results.items():
        medians[name] = [median(column) for column in zip(*runs)]
        wall, user, system, rss = medians[name]
        print("| %s | %.2f | %.2f | %.2f | %.1f |" % (name, wall, user, system, max(r[3] for r in runs)))
    # Each run against the floor's run of the same round: the machine's
    # speed drifts over minutes, and a round is over in seconds.
    def ratio(name, column, floor_name="floor"):
        pairs = list(zip(results[name], results[floor_name]))
        if min(floor[column] for _, floor in pairs) < 0.05:
            return "-"  # too short to tell
        return "%.2f" % median(run[column] / floor[column] for run, floor in pairs)

    if "floor" in results:
        for name in medians:
            if name.startswith("pelk-split"):
                print("%s / floor: wall %s, user %s" % (name, ratio(name, 0), ratio(name, 1)))
    if "floor + log" in results:
        print("pelk-split / floor + log (the same writes): wall %s, user %s"
              % (ratio("pelk-split", 0, "floor + log"), ratio("pelk-split", 1, "floor + log")))
    pairs = [("pelk-split --block-writes", "awk (buffered)"),
             ("pelk-split --block-writes", "awk (buffered) + sync"),
             ("pelk-split --block-writes", "pelk-split"),
             ("pelk-split --block-writes", "block floor"),
             ("awk (buffered) + sync", "awk (buffered)"),
             ("pelk-split.exe (Wine)", "pelk-split.exe --block-writes (Wine)")]
    for name in results:
        if name.startswith("pelk-split --block-writes ("):
            pairs += [(name, "block floor"), (name, "awk (buffered)")]
    for name, base in pairs:
        if name in results and base in results:
            print("%s / %s: wall %s, user %s"
                  % (name, base, ratio(name, 0, base), ratio(name, 1, base)))
    sys.stdout.flush()


def main():
    parser = argparse.ArgumentParser()
    for name in ("pelk-split", "floor", "block-floor", "make-survey", "awk-script", "work"):
        parser.add_argument("--" + name, required=True)
    parser.add_argument("--size", type=int, default=200 * MB)
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--large-runs", type=int, default=3, help="runs on the 1 GB survey (0: none)")
    parser.add_argument("--wine-runs", type=int, default=5)
    parser.add_argument("--wine-pelk-split", help="pelk-split.exe, run through --wine-runner")
    parser.add_argument("--wine-runner")
    parser.add_argument("--only", choices=["damaged", "resplit"], help="run only this part")
    parser.add_argument("--compare", action="append", default=[], metavar="LABEL=PATH",
                        help="another pelk-split, measured beside this one")
    args = parser.parse_args()
    args.compare = [(label, os.path.abspath(path))
                    for label, path in (item.split("=", 1) for item in args.compare)]
    for name in ("pelk_split", "floor", "block_floor", "make_survey", "awk_script", "work",
                 "wine_pelk_split", "wine_runner"):
        if getattr(args, name):
            setattr(args, name, os.path.abspath(getattr(args, name)))
    os.makedirs(args.work, exist_ok=True)
    bench = Bench(args)
    every = [name for name in bench.commands if "Wine" not in name]
    try:
        if args.only == "resplit":
            names = [name for name in bench.commands if name.startswith("pelk-split") and
                     "discard" not in name and "Wine" not in name]
            print("Runs alternate; the table shows medians (peak RSS: the largest).")
            print_throughput("%d MB survey, first split, %d runs" % (args.size // MB, args.runs),
                             bench.throughput(args.size, args.runs, names))
            print_throughput("%d MB survey, split again over the first, %d runs"
                             % (args.size // MB, args.runs),
                             bench.resplit(args.size, args.runs, names))
            return
        print("A million damaged block numbers, pelk-split --keep-going")
        print("| file | options | wall s | user s | peak RSS MB | µs per block over clean (user) |")
        print("|---|---|---|---|---|---|")
        for high_bytes in (False, True):
            for options, wall, user, rss, per_block in bench.damaged(1000 * 1000, high_bytes):
                print("| %s | %s | %.2f | %.2f | %.1f | %.2f |"
                      % ("60 bytes > 127" if high_bytes else "plain", options, wall, user, rss,
                         per_block))
        sys.stdout.flush()
        if args.only == "damaged":
            return
        print("Runs alternate; the table shows medians (peak RSS: the largest).")
        print_throughput("1 MB survey, %d runs" % args.runs, bench.throughput(1 * MB, args.runs, every))
        print_throughput("%d MB survey, %d runs" % (args.size // MB, args.runs),
                         bench.throughput(args.size, args.runs, every))
        if args.large_runs > 0:
            print_throughput("1 GB survey, %d runs" % args.large_runs,
                             bench.throughput(1 * GB, args.large_runs,
                                              ["floor", "block floor", "pelk-split",
                                               "pelk-split --discard-sync --discard-skip",
                                               "pelk-split --block-writes", "awk (buffered)"]))
        for options in ((), ("--block-writes",)):
            wall, user, system, rss = bench.long_line(1 << 30, options)
            print("\nOne 1 GiB line: %s %.2f s wall, %.2f s user, peak RSS %.1f MB"
                  % (" ".join(("pelk-split",) + options), wall, user, rss))
        if args.wine_pelk_split:
            print_throughput("%d MB survey under Wine, %d runs" % (args.size // MB, args.wine_runs),
                             bench.throughput(args.size, args.wine_runs,
                                              ["pelk-split.exe (Wine)",
                                               "pelk-split.exe --block-writes (Wine)"]))
        runners = [("Linux", [args.pelk_split])]
        if args.wine_pelk_split:
            runners.append(("Wine", [args.wine_runner, args.wine_pelk_split]))
        print("\nMany outputs: seconds per hundred output files, in the order opened")
        for where, command in runners:
            for keys in (400, 900):
                count, hundreds, total = bench.many_outputs(keys, command)
                print("%s, %d keys (%d files, %.2f s in all): %s"
                      % (where, keys, count, total, " ".join("%.3f" % h for h in hundreds)))
    finally:
        shutil.rmtree(args.work, ignore_errors=True)


if __name__ == "__main__":
    main()
