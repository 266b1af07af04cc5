"""A plain, independent model of what a split produces, for comparison with
the real pelk-split on generated raw files.

It works on whole lines in memory and knows nothing of units or buffers:
it is written from the file formats, not from the engine's code.
"""

LINE_FIELD = 512
BLANK = b" "


class Lines:
    """The raw file as a list of lines: (bytes without LF, ended by LF)."""

    def __init__(self, raw):
        self.lines = []
        start = 0
        while start < len(raw):
            lf = raw.find(b"\n", start)
            if lf < 0:
                self.lines.append((raw[start:], False))
                break
            self.lines.append((raw[start:lf], True))
            start = lf + 1
        self.pos = 0

    def read_line(self):
        """The next line as a 512-byte blank-padded field, or None at the end."""
        if self.pos >= len(self.lines):
            return None
        text, ended = self.lines[self.pos]
        self.pos += 1
        if ended and text.endswith(b"\r"):
            text = text[:-1]
        return text[:LINE_FIELD].ljust(LINE_FIELD, BLANK)

    def read_token(self, previous):
        """(token, line index) of the next line holding a value; the token is
        `previous` after a leading comma or slash; None at the end."""
        while self.pos < len(self.lines):
            text, ended = self.lines[self.pos]
            index = self.pos
            self.pos += 1
            if ended:
                text = text.rstrip(b"\r")
            rest = text.lstrip(b" \t\r")
            if not rest:
                continue
            if rest[:1] in (b",", b"/"):
                return previous, index
            if rest[:1] in (b"'", b'"'):
                raise ValueError("the generator makes no quoted tokens")
            end = len(rest)
            for stop in (b" ", b"\t", b",", b"/", b"\0"):
                at = rest.find(stop)
                if 0 <= at < end:
                    end = at
            return rest[:end], index
        return None


def parse_integer(token):
    text = token.lstrip(b" \t")
    digits = text[1:] if text[:1] in (b"+", b"-") else text
    if not digits.isdigit():
        raise ValueError("not an integer: %r" % token)
    value = int(text)
    if not -2**31 <= value < 2**31:
        raise ValueError("out of range")
    return value


def key_of(method, line):
    return method.strip(BLANK) + line.strip(BLANK)


def log_line(kind, number, method, line):
    digits = str(number).encode()
    if len(digits) > 5:
        digits = b"*****"
    return (str(kind).encode() + b" " + digits.rjust(5, BLANK) + b" " + method + b" " + line).rstrip(BLANK)


def split(raw, save_skip=True, save_sync=True, save_log=True, existing=None):
    """Returns (status lines after "Open file OK!", {file name: content},
    refused). `existing` holds files already in the folder; they appear in
    the result with the content they end up with."""
    existing = dict(existing or {})
    lines = Lines(raw)
    status = ["============"]
    writes = {}  # file name -> list of lines written, in order
    opened = []  # file names in the order opened
    registry = {}  # upper-cased key -> file name
    counts = {"found": 0, "copied": 0, "discarded": 0}
    head = {"method": b"\0" * 4, "line": b"\0" * 8, "number": 0, "file": None}
    token = [b""]

    def register(key):
        upper = bytes(c - 32 if 97 <= c <= 122 else c for c in key)
        if upper not in registry:
            name = key + b".raw"
            registry[upper] = name
            opened.append(name)
            writes.setdefault(name, [])
            status.append("split block(s) to file:" + name.decode("latin-1"))
        return registry[upper]

    def read_header(is_first_look):
        got = lines.read_token(token[0])
        if got is None:
            return None
        token[0], start = got
        header = [lines.read_line() for _ in range(3)]
        if None in header:
            return None
        l2, l3, l4 = header
        number = parse_integer(token[0])
        if l2[:4] == b"SYNC":
            kind, method, line = 2, b"SYNC", b"       #"
            dest = register(key_of(method, line)) if save_sync else None
            if is_first_look:
                head.update(method=method, line=line, number=number)
        elif l3[:4] == b"OPER":
            kind, method, line = 1, l2[:4], l4[15:23]
            if line == b"       ?":
                line = b"       #"
            head.update(method=method, line=line, number=number)
            head["file"] = register(key_of(method, line))
            dest = head["file"]
            if not save_skip and l2[8:9] == b"x":
                dest = None
        else:
            kind, method, line = 0, head["method"], head["line"]
            if is_first_look:
                head["number"] = number
            dest = head["file"]
            if not save_skip and l2[8:9] == b"x":
                dest = None
        lines.pos = start
        return kind, number, method, line, dest

    def copy_block(dest):
        ended = False
        while True:
            field = lines.read_line()
            if field is None:
                break
            out = field.rstrip(BLANK) + BLANK
            if dest is not None:
                writes[dest].append(out)
            if field.strip(BLANK) == b"":
                ended = True
                break
        counts["found"] += 1
        counts["copied" if dest is not None else "discarded"] += 1
        return ended

    first = read_header(True)
    if first is not None and first[0] == 0:
        status.append("Require head block ,first!")
        return status, _final(existing, opened, writes), True

    if save_log:
        opened.append(b"Pelk.log")
        writes[b"Pelk.log"] = [b"T BlkID  Mtd     Line"]
    while True:
        block = read_header(False)
        if block is None:
            break
        kind, number, method, line, dest = block
        if save_log:
            writes[b"Pelk.log"].append(log_line(kind, number, method, line))
        if not copy_block(dest):
            break

    status.append("============")
    status.append("Found %d block(s)." % counts["found"])
    status.append("copied %d block(s)." % counts["copied"])
    status.append("discarded %d block(s)." % counts["discarded"])
    return status, _final(existing, opened, writes), False


def _final(existing, opened, writes):
    files = dict(existing)
    for name in opened:
        if writes.get(name):
            files[name] = b"".join(line + b"\r\n" for line in writes[name])
        else:
            files.setdefault(name, b"")
    return files
