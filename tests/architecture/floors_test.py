#!/usr/bin/env python3
"""The floors that docs/architecture.md draws hold in the code.

The page's drawing of the floors is the table: each floor, from the top
down, and the rooms on it. A room is a file without its extension
(engine/split_run: split_run.h and split_run.cpp), a file (engine/options.h)
or a folder (cli/: every file in it that no narrower room names). This test
reads every #include of engine/, cli/ and ui/, finds the file it reads as
the compiler does (the including file's folder, then the include folders
its target is given), and fails when

- an include names no file it can place: a quoted one (or an angled one by
  a path that climbs or starts at a root) that reads none of the sources
  and no header the build makes (GENERATED); an include of a file that
  is no source of the three folders;
- a room includes a room on a floor above its own;
- anything outside engine/platform/ includes one of its files, which the
  engine keeps to itself;
- a folder includes a header of a kind it may not (HEADER_KINDS): the
  engine only the C++ standard library's, the platform and the Win32
  window the platform's as well, the Qt window Qt's;
- a source file is on no floor, or the page draws a room that is not there.

Usage: floors_test.py [SOURCE_ROOT]
"""

import bisect
import posixpath
import re
import sys
from pathlib import Path

PAGE = "docs/architecture.md"
FOLDERS = ("engine", "cli", "ui")
SOURCE_SUFFIXES = (".h.in", ".h", ".hh", ".hpp", ".hxx", ".inl", ".ipp")
SOURCE_SUFFIXES += (".c", ".cc", ".cpp", ".cxx")
PRIVATE_FOLDER = "engine/platform/"
ROOM = r"(?:engine|cli|ui)/[A-Za-z0-9_./]*"
ROOTED = re.compile(r"/|\\|[A-Za-z]:")  # an include by a path from a root

# Headers the build makes, by the name they are included under, and the
# source each is made from: an include of one stands for its source.
GENERATED = {"version.h": "engine/version.h.in"}

# The include folders of the build that are not source folders: the
# engine's public headers (a folder of links to the headers of engine/
# itself, none of engine/platform/: engine/CMakeLists.txt) and the folder
# of the headers in GENERATED.
ENGINE_PUBLIC = "<the engine's public headers>"
MADE_BY_BUILD = "<the headers the build makes>"

# The include folders each folder's target is given, in the build's order
# (the CMakeLists of each folder); a file's own folder comes first.
INCLUDE_FOLDERS = {
    "engine/": ("engine/", ENGINE_PUBLIC, MADE_BY_BUILD),
    "cli/": ("cli/", ENGINE_PUBLIC, MADE_BY_BUILD),
    "ui/": ("ui/", ENGINE_PUBLIC, MADE_BY_BUILD),
    "ui/qt/": ("ui/qt/", "ui/", ENGINE_PUBLIC, MADE_BY_BUILD),
    "ui/win32/": ("ui/win32/", "ui/", ENGINE_PUBLIC, MADE_BY_BUILD),
}

# The headers of C++17's standard library, by name. A C header (<stdio.h>)
# is a platform header: the standard's own name for it is <cstdio>.
STANDARD = set(
    """algorithm any array atomic bitset chrono codecvt complex condition_variable
    deque exception execution filesystem forward_list fstream functional future
    initializer_list iomanip ios iosfwd iostream istream iterator limits list locale
    map memory memory_resource mutex new numeric optional ostream queue random ratio
    regex scoped_allocator set shared_mutex sstream stack stdexcept streambuf string
    string_view strstream system_error thread tuple type_traits typeindex typeinfo
    unordered_map unordered_set utility valarray variant vector
    cassert ccomplex cctype cerrno cfenv cfloat cinttypes ciso646 climits clocale
    cmath csetjmp csignal cstdalign cstdarg cstdbool cstddef cstdint cstdio cstdlib
    cstring ctgmath ctime cuchar cwchar cwctype""".split()
)
QT = re.compile(r"(Qt\w+/)?Q\w+")
# Libraries other than the standard's and Qt, by the folder of their headers.
LIBRARIES = {"nlohmann/": "JSON"}


def kind_of_header(name):
    """standard, Qt, a library's name, or platform: a C or system header."""
    if name in STANDARD:
        return "standard"
    if QT.fullmatch(name):
        return "Qt"
    for folder, library in LIBRARIES.items():
        if name.startswith(folder):
            return library
    return "platform"


# The kinds of header each folder may include (the narrowest folder that
# holds a file decides): the engine is standard C++ but for its platform,
# and each window is made of its toolkit.
HEADER_KINDS = {
    "engine/": {"standard"},
    PRIVATE_FOLDER: {"standard", "platform"},
    "cli/": {"standard", "JSON"},
    "ui/": {"standard"},
    "ui/qt/": {"standard", "Qt"},
    "ui/win32/": {"standard", "platform"},
}


def narrowest(table, path):
    return table[max((folder for folder in table if path.startswith(folder)), key=len)]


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


def look_in(folder, include, root, sources):
    """The file `include` names in `folder`, relative to `root`, or None.

    A folder of the build holds files by their bare names only: a path in
    the include climbs out of it into the build's own files.
    """
    if folder in (ENGINE_PUBLIC, MADE_BY_BUILD):
        if "/" in include:
            return None
        if folder == MADE_BY_BUILD:
            return GENERATED.get(include)
        header = "engine/" + include
        return header if header in sources and header.endswith(".h") else None
    path = posixpath.normpath(folder + include)
    if path.startswith("../") or not (root / path).is_file():
        return None
    return path


def is_path(include):
    """Whether `include` starts at a root or climbs out of a folder."""
    return bool(ROOTED.match(include)) or ".." in re.split(r"[/\\]", include)


def place(include, including, angled, root, sources):
    """The file an include reads, as the compiler finds it, or None.

    A quoted include is looked for beside the including file first; either
    kind then in the include folders of its target.
    """
    if ROOTED.match(include):
        return None
    include = posixpath.normpath(include)
    folders = [] if angled else [posixpath.dirname(including) + "/"]
    folders += narrowest(INCLUDE_FOLDERS, including)
    for folder in folders:
        found = look_in(folder, include, root, sources)
        if found:
            return found
    return None


def check_include(source, where, angled, name, root, sources, floor_of):
    """What is wrong with one include of `source`: a list of failures."""
    included = place(name, source, angled, root, sources)
    if included is None:
        # A library's header is named from its include folder down, never
        # by a path that climbs or starts at the root.
        if not angled or is_path(name):
            return [f"{where} includes {name}, which names no file this test can place"]
        kind = kind_of_header(name)
        if kind not in narrowest(HEADER_KINDS, source):
            return [f"{where} includes <{name}>, a {kind} header, which {source} may not"]
        return []
    if included not in sources:
        return [f"{where} includes {name}: {included}, which is no source of the floors"]
    failures = []
    if included.startswith(PRIVATE_FOLDER) and not source.startswith(PRIVATE_FOLDER):
        failures.append(f"{where} includes {included}, which the engine keeps to itself")
    room, target = room_of(source, floor_of), room_of(included, floor_of)
    if room is None or target is None:
        return failures  # reported as a file on no floor
    (rank, floor), (target_rank, target_floor) = floor_of[room], floor_of[target]
    if target_rank > rank:
        failures.append(
            f"{where} includes {name}: {room} ({floor}) may not include "
            f"{target} ({target_floor}), a floor above its own"
        )
    return failures


# Comments, and the literals that a comment's marks may stand in unharmed.
# A mark after a letter or a digit is no character literal but a digit
# separator (1'000); a literal not closed ends with its line.
LEXEMES = re.compile(
    r"//[^\n]*|/\*.*?(?:\*/|\Z)"
    r'|(?:u8|[uUL])?R"([^()\\\s]{0,16})\(.*?\)\1"'
    r'|"(?:\\.|[^"\\\n])*"?'
    r"|(?:(?<!\w)(?:u8|[uUL])|(?<!\w))'(?:\\.|[^'\\\n])*'?",
    re.S,
)


def preprocessor_lines(text):
    """(number, line): the lines of `text` as the preprocessor reads its
    directives, each numbered by its first line in the file. A backslash at
    the end of a line joins the next one to it; a comment is one blank."""
    joined, numbers = [], []
    for number, line in enumerate(text.replace("\r\n", "\n").split("\n"), 1):
        if joined and joined[-1].endswith("\\"):
            joined[-1] = joined[-1][:-1] + line
        else:
            joined.append(line)
            numbers.append(number)
    spliced = "\n".join(joined)
    starts = [0] + [at + 1 for at, char in enumerate(spliced) if char == "\n"]
    in_comments = {
        m.start() + at
        for m in LEXEMES.finditer(spliced)
        if m.group().startswith("/*")
        for at, char in enumerate(m.group())
        if char == "\n"
    }
    # A line of the result begins after each line end outside a comment.
    begins = [0] + [start for start in starts[1:] if start - 1 not in in_comments]
    lines = LEXEMES.sub(
        lambda m: " " if m.group().startswith(("//", "/*")) else m.group(), spliced
    ).split("\n")
    return [(numbers[bisect.bisect_right(starts, b) - 1], line) for b, line in zip(begins, lines)]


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
        else:
            used_rooms.add(room)
        text = (root / source).read_text(encoding="utf-8")
        for number, line in preprocessor_lines(text):
            directive = re.match(r"\s*(?:#|%:)\s*(include\w*)(.*)", line)
            if not directive:
                continue
            where = f"{source}:{number}"
            named = re.match(r'\s*(?:<([^>]+)>|"([^"]+)")', directive.group(2))
            if directive.group(1) != "include" or not named:
                failures.append(f"{where}: {line.strip()} is no include this test can read")
                continue
            angled = named.group(1) is not None
            name = named.group(1) or named.group(2)
            failures += check_include(source, where, angled, name, root, sources, floor_of)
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
