#!/usr/bin/env python3
"""The floors test fails on each include that breaks a floor, and only then.

Each case puts a line or two at the top of a source file (a new file when
there is none) in a copy of the sources and runs the floors test on the
copy.

Usage: floors_cases_test.py [SOURCE_ROOT]
"""

import shutil
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import floors_test  # noqa: E402

# The file, the lines put at its top, and what a new failure says (None:
# no new failure).
CASES = [
    # Found as the compiler finds it: beside the file, then in the include
    # folders of its target.
    ("engine/fatal_error.cpp", '#include "../split_run.h"', "names no file"),
    ("engine/fatal_error.cpp", '#include "split_run.h"', "a floor above its own"),
    ("engine/fatal_error.cpp", '#include "../cli/arguments.h"', "a floor above its own"),
    ("engine/platform/system_posix.cpp", '#include "../split_run.h"', "a floor above its own"),
    ("engine/split_run.cpp", '#include "version.h"', None),
    ("cli/main.cpp", '#include "version.h"', None),
    ("cli/main.cpp", '#include "../engine/split_run.h"', None),
    ("cli/main.cpp", '#include "/usr/include/unistd.h"', "names no file"),
    ("cli/main.cpp", '#include "../ui/qt/pelk.desktop"', "no source of the floors"),
    ("ui/application.cpp", '#include "qt_shell.h"', "names no file"),
    ("engine/new_room.cpp", '#include "system.h"', "on no floor"),
    # engine/platform/ is the engine's own, by whatever name.
    ("engine/fatal_error.cpp", '#include "platform/text_win32.h"', "keeps to itself"),
    ("cli/main.cpp", '#include "platform/text_win32.h"', "names no file"),
    ("cli/main.cpp", '#include "engine/platform/text_win32.h"', "names no file"),
    ("cli/main.cpp", '#include "../engine/platform/text_win32.h"', "keeps to itself"),
    ("ui/win32/main_win32.cpp", "#include <../engine/platform/text_win32.h>", "keeps to itself"),
    ("ui/win32/main_win32.cpp", "#include <../../../engine/platform/text_win32.h>", "names no file"),
    # The kinds of header each folder may include.
    ("engine/fatal_error.cpp", "#include <cstdio>", None),
    ("engine/fatal_error.cpp", "#include <stdio.h>", "a platform header"),
    ("engine/fatal_error.cpp", "#include <QString>", "a Qt header"),
    ("engine/fatal_error.cpp", "#include <nlohmann/json.hpp>", "a JSON header"),
    ("engine/platform/system_posix.cpp", "#include <sys/mman.h>", None),
    ("cli/main.cpp", "#include <windows.h>", "a platform header"),
    ("cli/main.cpp", "#include <nlohmann/json.hpp>", None),
    ("ui/application.cpp", "#include <QString>", "a Qt header"),
    ("ui/qt/main.cpp", "#include <QtWidgets/QWidget>", None),
    ("ui/qt/main.cpp", "#include <windows.h>", "a platform header"),
    ("ui/win32/main_win32.cpp", "#include <shlwapi.h>", None),
    # Read as the preprocessor reads it.
    ("engine/fatal_error.cpp", "%:include <QString>", "a Qt header"),
    ("engine/fatal_error.cpp", "#/* a comment */include <QString>", "a Qt header"),
    ("engine/fatal_error.cpp", "#\\\ninclude <QString>", "a Qt header"),
    ("engine/fatal_error.cpp", 'const char* s = "/*";\n#include <QString> // */', "a Qt header"),
    ("engine/fatal_error.cpp", "// #include <QString>", None),
    ("engine/fatal_error.cpp", "/*\n#include <QString>\n*/", None),
    ("engine/fatal_error.cpp", "#include_next <string>", "no include this test can read"),
    ("engine/fatal_error.cpp", "#include PELK_HEADER", "no include this test can read"),
]


def run_case(root, path, lines, baseline):
    """The failures one case adds to those of the sources as they are."""
    source = root / path
    before = source.read_text(encoding="utf-8") if source.exists() else None
    source.write_text(lines + "\n" + (before or ""), encoding="utf-8")
    try:
        return [f for f in floors_test.check(root)[2] if f not in baseline]
    finally:
        if before is None:
            source.unlink()
        else:
            source.write_text(before, encoding="utf-8")


def main():
    sources = Path(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).resolve().parents[2])
    wrong = 0
    with tempfile.TemporaryDirectory() as temporary:
        root = Path(temporary)
        for folder in floors_test.FOLDERS:
            shutil.copytree(sources / folder, root / folder)
        (root / floors_test.PAGE).parent.mkdir()
        shutil.copy(sources / floors_test.PAGE, root / floors_test.PAGE)
        baseline = floors_test.check(root)[2]
        for path, lines, expected in CASES:
            added = run_case(root, path, lines, baseline)
            held = not added if expected is None else any(expected in f for f in added)
            if not held:
                wrong += 1
                print(f"WRONG {path}: {lines!r}: expected {expected or 'no failure'}, got {added}")
    if wrong:
        print(f"{wrong} of {len(CASES)} cases not held")
        return 1
    print(f"{len(CASES)} cases held")
    return 0


if __name__ == "__main__":
    sys.exit(main())
