#!/usr/bin/env python3
"""The code of every line lies in one page of the program.

    line_path_test.py LINE_PATH_H ENGINE_LIBRARY PROGRAM

engine/line_path.h names the places of that code; each place is a section
of its own in the engine's objects. This finds which function each place
holds there, then where the linker put those functions in PROGRAM: every
place must hold a function, and together they must lie in one page, in the
order of their places. A function moved, inlined into another or left
unmarked fails here, where it would only slow the split down unseen.
"""
import re
import subprocess
import sys

PAGE = 4096


def places_of(header):
    with open(header, encoding="utf-8") as f:
        return sorted(set(re.findall(r'PELK_LINE_PATH\("(\d+)"\)', f.read())))


def functions_placed(library):
    """The place of each function that some place holds, by its symbol."""
    table = subprocess.run(["objdump", "-t", library], capture_output=True, text=True,
                           check=True).stdout
    placed = {}
    for line in table.splitlines():
        found = re.search(r"\sF\s+\.text\.sorted\.pelk_line_(\d+)\s+[0-9a-f]+\s+(\S+)$", line)
        if found:
            placed[found.group(2)] = found.group(1)
    return placed


def addresses_in(program):
    listing = subprocess.run(["nm", "-S", "--defined-only", program], capture_output=True,
                             text=True, check=True).stdout
    addresses = {}
    for line in listing.splitlines():
        parts = line.split()
        if len(parts) == 4:
            addresses.setdefault(parts[3], []).append((int(parts[0], 16), int(parts[1], 16)))
    return addresses


def main():
    header, library, program = sys.argv[1:4]
    places = places_of(header)
    placed = functions_placed(library)
    addresses = addresses_in(program)
    faults = []
    spans = []
    for place in places:
        symbols = [symbol for symbol, at in placed.items() if at == place]
        if not symbols:
            faults.append(f"place {place} of line_path.h holds no function")
        for symbol in symbols:
            found = addresses.get(symbol, [])
            if len(found) != 1:
                faults.append(f"{symbol} (place {place}) is {len(found)} times in the program")
                continue
            start, size = found[0]
            spans.append((place, start, size, symbol))
    order = [span[0] for span in sorted(spans, key=lambda span: span[1])]
    if order != sorted(order):
        faults.append(f"the places lie in the order {order}")
    if spans:
        first = min(span[1] for span in spans)
        last = max(span[1] + span[2] - 1 for span in spans)
        if first // PAGE != last // PAGE:
            faults.append(f"the line's code spans {first:#x}..{last:#x}: more than one page")
    for place, start, size, symbol in sorted(spans, key=lambda span: span[1]):
        print(f"place {place}: {start:#x} +{size:#x} {symbol}")
    for fault in faults:
        print("FAULT:", fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
