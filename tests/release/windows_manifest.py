#!/usr/bin/env python3
"""The manifests of the Windows release files, for tests/release/windows_test.sh.

    windows_manifest.py installer SETUP.exe
        the installer's own manifest asks for the administrator and is DPI
        aware (NSIS writes it into the resources uncompressed, so it is
        read from the file's bytes)
    windows_manifest.py program MANIFEST.xml
        an executable's manifest, as windres decompiled it: Windows 7 to
        11, asInvoker, long paths, no code page of its own

Says what is wrong on standard error and ends with 1; ends with 0 when the
manifest is as it should be.
"""
import re
import sys
import xml.etree.ElementTree as ET

V3 = "{urn:schemas-microsoft-com:asm.v3}"
COMPAT = "{urn:schemas-microsoft-com:compatibility.v1}"
SETTINGS_2005 = "{http://schemas.microsoft.com/SMI/2005/WindowsSettings}"
SETTINGS_2016 = "{http://schemas.microsoft.com/SMI/2016/WindowsSettings}"
SETTINGS_2019 = "{http://schemas.microsoft.com/SMI/2019/WindowsSettings}"

SUPPORTED_SYSTEMS = {
    "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",  # Windows 7
    "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",  # Windows 8
    "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",  # Windows 8.1
    "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",  # Windows 10 and 11
}


def installer_problems(path):
    with open(path, "rb") as f:
        manifests = re.findall(rb"<\?xml.{0,4000}?</assembly>", f.read(), re.S)
    if not manifests:
        return ["no manifest"]
    root = ET.fromstring(manifests[0])
    aware = [e.text for e in root.iter(SETTINGS_2005 + "dpiAware")]
    levels = [e.get("level") for e in root.iter(V3 + "requestedExecutionLevel")]
    if (len(manifests), aware, levels) != (1, ["true"], ["requireAdministrator"]):
        return ["manifests %d, dpiAware %s, level %s" % (len(manifests), aware, levels)]
    return []


def program_problems(path):
    root = ET.parse(path).getroot()
    problems = []
    levels = [e.get("level") for e in root.iter(V3 + "requestedExecutionLevel")]
    if levels != ["asInvoker"]:
        problems.append("execution level %s" % levels)
    systems = {e.get("Id") for e in root.iter(COMPAT + "supportedOS")}
    if systems != SUPPORTED_SYSTEMS:
        problems.append("supportedOS %s" % sorted(systems))
    if [e.text for e in root.iter(SETTINGS_2016 + "longPathAware")] != ["true"]:
        problems.append("not longPathAware")
    if list(root.iter(SETTINGS_2019 + "activeCodePage")):
        problems.append("an active code page")
    return problems


def main(argv):
    kinds = {"installer": installer_problems, "program": program_problems}
    if len(argv) != 3 or argv[1] not in kinds:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    problems = kinds[argv[1]](argv[2])
    for problem in problems:
        print(problem, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
