#!/usr/bin/env python3
"""Writes survey.raw, the sample receiver raw file of this repository.

Invented data of our own that has the layout the splitter reads: blocks of
lines ended by a blank line; line 1 the block number, line 2 the method in
columns 1-4 (or SYNC) and the skip mark "x" in column 9, line 3 "OPER" in a
head block, line 4 columns 16-23 the survey line. CR LF line ends.
"""
import random

rng = random.Random(1032)
blocks = []
number = 0


def block(lines):
    global number
    number += 1
    blocks.append([f"{number:6d}"] + lines)


def sync(hour, minute):
    block([f"SYNC    GPS lock  {hour:02d}:{minute:02d}:00  sats 9",
           f"        clock offset {rng.uniform(-2, 2):+.3f} us",
           "        reference ok"])


def head(method, line, station, tx):
    block([f"{method:<4}    {'':1}survey 2026-11 block A",
           f"OPER    tx dipole {tx}  rx dipoles 6  gain 1",
           f"Survey line  :{line:>9}  station {station:5d}  spacing 25 m"])


def data(method, frequency, skip=False):
    rows = []
    for ch in range(1, 7):
        mag = 10 ** rng.uniform(0, 3)
        phase = rng.uniform(-80, -5)
        rows.append(f"  ch{ch}  {frequency:9.4f}  {mag:12.5e}  {phase:8.2f}  {rng.uniform(0.1, 4):5.2f}")
    mark = "x" if skip else " "
    block([f"{method:<4}    {mark}  f={frequency:.4f} Hz  stack 16"] + rows)


sync(8, 0)
for method, line, freqs in [("CR", "L100", [0.125, 1.0, 8.0]),
                            ("CR", "L200", [0.125, 1.0, 8.0]),
                            ("TDIP", "L100", [0.0625, 0.25]),
                            ("CR", "L300", [0.125, 1.0, 8.0, 64.0])]:
    for station in (1000, 1025):
        head(method, line, station, "A1-B1")
        for i, f in enumerate(freqs):
            data(method, f, skip=(station == 1025 and i == 1))
    sync(9 + len(blocks) // 20, len(blocks) % 60)

text = "\r\n\r\n".join("\r\n".join(lines) for lines in blocks) + "\r\n"
with open("survey.raw", "w", newline="") as out:
    out.write(text)
print(f"survey.raw: {len(blocks)} blocks")
