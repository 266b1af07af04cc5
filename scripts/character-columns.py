#!/usr/bin/env python3
"""Writes cli/character_columns.cpp: how many columns a terminal draws each
character in, from the Unicode data of this Python (unicodedata).

Two columns: East_Asian_Width W (wide) and F (fullwidth), which holds the
emoji that terminals draw double. No column: combining marks (general
categories Mn and Me) and the zero-width spaces, joiners and direction
marks U+200B..U+200F. Everything else takes one.

Code points not assigned yet are folded into the ranges around them, and
some blocks are wide as a whole, as Unicode's own defaults say for the
ideograph blocks, so that a newer character drawn by a newer terminal is
likely counted right too.

    python3 scripts/character-columns.py > cli/character_columns.cpp
    clang-format -i cli/character_columns.cpp
"""
import sys
import unicodedata

# Blocks whose unassigned code points are wide: the ideographs (Unicode's
# defaults for East_Asian_Width) and a block of emoji that are all wide.
WIDE_BLOCKS = [(0x3400, 0x4DBF), (0x4E00, 0x9FFF), (0xF900, 0xFAFF), (0x1FA70, 0x1FAFF),
               (0x20000, 0x2FFFD), (0x30000, 0x3FFFD)]


def unassigned(cp):
    return unicodedata.category(chr(cp)) == "Cn"


def wide(cp):
    return unicodedata.east_asian_width(chr(cp)) in "WF"


def zero(cp):
    return unicodedata.category(chr(cp)) in ("Mn", "Me") or 0x200B <= cp <= 0x200F


def ranges(is_in, extra):
    """The ranges of code points that `is_in`, the `extra` ranges added and
    the unassigned code points between two of them folded in."""
    chosen = set()
    for first, last in extra:
        for cp in range(first, last + 1):
            if not unassigned(cp) and not is_in(cp):
                sys.exit("U+%04X in %04X..%04X is not in the set" % (cp, first, last))
            chosen.add(cp)
    chosen.update(cp for cp in range(0x110000) if not unassigned(cp) and is_in(cp))
    result = []
    for cp in sorted(chosen):
        if result and all(unassigned(gap) for gap in range(result[-1][1] + 1, cp)):
            result[-1][1] = cp
        else:
            result.append([cp, cp])
    return result


def table(name, found):
    rows = ["    {0x%04X, 0x%04X}," % (first, last) for first, last in found]
    return "const Range %s[] = {\n%s\n};\n" % (name, "\n".join(rows))


def main():
    zeros = ranges(zero, [])
    wides = ranges(wide, WIDE_BLOCKS)
    print("""// Made by scripts/character-columns.py from Unicode %s; do not edit.
#include "character_columns.h"

#include <algorithm>
#include <iterator>

namespace pelk::cli {

namespace {

struct Range {
  long first;
  long last;
};

// Combining marks and zero-width characters.
%s
// East Asian wide and fullwidth characters, the emoji among them.
%s
bool inRanges(long codePoint, const Range* begin, const Range* end) {
  const Range* after = std::upper_bound(
      begin, end, codePoint, [](long point, const Range& range) { return point < range.first; });
  return after != begin && codePoint <= std::prev(after)->last;
}

}  // namespace

int characterColumns(long codePoint) {
  if (codePoint < 0) return 1;
  if (inRanges(codePoint, std::begin(kZero), std::end(kZero))) return 0;
  if (inRanges(codePoint, std::begin(kWide), std::end(kWide))) return 2;
  return 1;
}

}  // namespace pelk::cli""" % (unicodedata.unidata_version, table("kZero", zeros), table("kWide", wides)))


main()
