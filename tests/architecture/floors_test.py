#!/usr/bin/env python3
"""The floors that docs/architecture.md draws hold in the code.

The page's drawing of the floors is the table: each floor, from the top
down, and the rooms on it. A room is a file without its extension
(engine/split_run: split_run.h and split_run.cpp), a file (engine/options.h)
or a folder (cli/: every file in it that no narrower room names). This test
reads every #include of engine/, cli/ and ui/ and fails when

- a room includes a room on a floor above its own;
- anything outside engine/platform/ includes one of its files, which the
  engine keeps to itself;
- anything but the platform and the Win32 window includes a platform
  header (a C or system header, <... .h>: <unistd.h>, <windows.h>);
- a source file is on no floor, or the page draws a room that is not there.

Usage: floors_test.py [SOURCE_ROOT]
"""

import re
import sys
from pathlib import Path

PAGE = "docs/architecture.md"
FOLDERS = ("engine", "cli", "ui")
SOURCE_SUFFIXES = (".h", ".cpp", ".h.in")
PRIVATE_FOLDER = "engine/platform/"
# Made of platform calls through and through: the platform under the
# engine, and the window that is Win32 itself.
PLATFORM_HEADER_FOLDERS = (PRIVATE_FOLDER, "ui/win32/")
ROOM = r"(?:engine|cli|ui)/[A-Za-z0-9_./]*"


def read_floors(page_text):
    """The floors of the page's drawing, top first: [(name, [room, ...])]."""
    section = page_text.split("## The floors", 1)
    if len(section) < 2:
        raise SystemExit(f"{PAGE}: no section 'The floors'")
    drawing = re.search(r"```\n(.*?)```", section[1], re.S)
    if not drawing:
        raise SystemExit(f"{PAGE}: 'The floors' holds no drawing")
    floors = []
    for line in drawing.group(1).splitlines():
        first = re.search(ROOM, line)
        if not first:
            continue
        label = line[: first.start()].strip()
        rooms = re.match(rf"({ROOM}(?:,\s*{ROOM})*)", line[first.start() :]).group(1)
        if label:
            floors.append((label, []))
        elif not floors:
            raise SystemExit(f"{PAGE}: a room before the first floor: {line.strip()}")
        floors[-1][1].extend(room.strip() for room in rooms.split(","))
    return floors


def stem(path):
    for suffix in SOURCE_SUFFIXES:
        if path.endswith(suffix):
            return path[: -len(suffix)]
    return path


def room_of(path, rooms):
    """The narrowest room that holds `path`, or None."""
    if stem(path) in rooms:
        return stem(path)
    if path in rooms:
        return path
    folders = [room for room in rooms if room.endswith("/") and path.startswith(room)]
    return max(folders, key=len) if folders else None


def resolve(include, including, sources):
    """The source files that `#include "include"` in `including` may read."""
    beside = str(Path(including).parent / include)
    for candidate in (beside, beside + ".in"):
        if candidate in sources:
            return [candidate]
    return [s for s in sources if s.endswith(("/" + include, "/" + include + ".in"))]


def check(root):
    floors = read_floors((root / PAGE).read_text(encoding="utf-8"))
    floor_of = {}  # room -> (rank, floor name); rank 0 is the lowest floor
    for rank, (name, rooms) in enumerate(reversed(floors)):
        for room in rooms:
            if (root / room).is_dir() and not room.endswith("/"):
                room += "/"
            floor_of[room] = (rank, name)
    sources = sorted(
        str(path.relative_to(root)).replace("\\", "/")
        for folder in FOLDERS
        for path in (root / folder).rglob("*")
        if path.is_file() and path.name.endswith(SOURCE_SUFFIXES)
    )
    failures = []
    used_rooms = set()
    for source in sources:
        room = room_of(source, floor_of)
        if room is None:
            failures.append(f"{source} is on no floor of {PAGE}")
            continue
        used_rooms.add(room)
        rank, floor = floor_of[room]
        text = (root / source).read_text(encoding="utf-8")
        for number, line in enumerate(text.splitlines(), 1):
            where = f"{source}:{number}"
            angled = re.match(r"\s*#\s*include\s*<([^>]+)>", line)
            if angled and angled.group(1).endswith(".h"):
                if not source.startswith(PLATFORM_HEADER_FOLDERS):
                    failures.append(
                        f"{where} includes the platform header <{angled.group(1)}>: only "
                        f"{' and '.join(PLATFORM_HEADER_FOLDERS)} may"
                    )
                continue
            quoted = re.match(r'\s*#\s*include\s*"([^"]+)"', line)
            if not quoted:
                continue
            found = resolve(quoted.group(1), source, sources)
            if len(found) > 1:
                failures.append(f"{where} includes {quoted.group(1)}, which names {found}")
                continue
            if not found:
                continue  # made by the build, outside the three folders
            included = found[0]
            if included.startswith(PRIVATE_FOLDER) and not source.startswith(PRIVATE_FOLDER):
                failures.append(
                    f"{where} includes {included}, which the engine keeps to itself"
                )
            target = room_of(included, floor_of)
            if target is None:
                continue  # reported as a file on no floor
            target_rank, target_floor = floor_of[target]
            if target_rank > rank:
                failures.append(
                    f"{where} includes {quoted.group(1)}: {room} ({floor}) may not include "
                    f"{target} ({target_floor}), a floor above its own"
                )
    for room in sorted(set(floor_of) - used_rooms):
        failures.append(f"{PAGE} draws {room}, which holds no source file")
    return floors, sources, failures


def main():
    root = Path(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).resolve().parents[2])
    floors, sources, failures = check(root)
    for failure in failures:
        print(f"FAIL {failure}")
    if failures:
        print(f"{len(failures)} include(s) or room(s) break the floors of {PAGE}")
        return 1
    print(f"{len(sources)} files on {len(floors)} floors: every include goes to its floor or below")
    return 0


if __name__ == "__main__":
    sys.exit(main())
