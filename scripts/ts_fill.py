#!/usr/bin/env python3
"""Fills translations into a Qt .ts catalogue from a plain tab-separated file.

    scripts/ts_fill.py translations/Kurvix_en.ts texts.tsv [more.tsv ...]
    scripts/ts_fill.py --report translations/Kurvix_en.ts
    scripts/ts_fill.py --identity translations/Kurvix_zh_CN.ts

Each line of a .tsv file is

    context<TAB>source text<TAB>translation[<TAB>disambiguation]

Blank lines and lines starting with "#" are skipped. In every field "\\n",
"\\t" and "\\\\" stand for a newline, a tab and a backslash. Without the fourth
field only messages without a disambiguation comment match.

Every message of the catalogue with that context and source text gets the
translation and is marked finished (a vanished or obsolete message keeps its
mark). The rest of the file is left byte for byte as lupdate wrote it, so a
later lupdate run changes nothing. A line that matches no message is reported
and makes the exit status 1: run scripts/ts_update.sh first so that the
catalogue knows the text.

--report prints the messages that still have no translation, as .tsv lines
ready to be completed, and their count on standard error.

--identity gives every message without a translation its own source text as
a finished translation. The source texts are Chinese, so this is all the
Chinese catalogue needs (scripts/ts_update.sh does it); it also keeps that
catalogue from being empty, which Qt would refuse to install.

The catalogues are shared: run this under the same lock as scripts/ts_update.sh.
"""

import html
import re
import sys

CONTEXT_RE = re.compile(r"(<context>\s*<name>)(.*?)(</name>)(.*?)(</context>)", re.S)
MESSAGE_RE = re.compile(r"<message(?P<attrs>[^>]*)>(?P<body>.*?)</message>", re.S)
SOURCE_RE = re.compile(r"<source>(.*?)</source>", re.S)
COMMENT_RE = re.compile(r"<comment>(.*?)</comment>", re.S)
TRANSLATION_RE = re.compile(
    r'<translation(?P<attrs>(?:\s+[a-z]+="[^"]*")*)\s*(?:/>|>(?P<text>.*?)</translation>)', re.S)
TYPE_RE = re.compile(r'\s+type="([^"]*)"')


def protect(text):
    """Escapes text the way lupdate writes it."""
    out = []
    for ch in text:
        code = ord(ch)
        if ch == '"':
            out.append("&quot;")
        elif ch == "&":
            out.append("&amp;")
        elif ch == ">":
            out.append("&gt;")
        elif ch == "<":
            out.append("&lt;")
        elif ch == "'":
            out.append("&apos;")
        elif code < 0x20 and ch not in "\r\n\t":
            out.append("&#x%x;" % code)
        else:
            out.append(ch)
    return "".join(out)


def unprotect(text):
    return html.unescape(text)


def unescape_field(field):
    out = []
    i = 0
    while i < len(field):
        ch = field[i]
        if ch == "\\" and i + 1 < len(field):
            nxt = field[i + 1]
            out.append({"n": "\n", "t": "\t", "\\": "\\"}.get(nxt, "\\" + nxt))
            i += 2
        else:
            out.append(ch)
            i += 1
    return "".join(out)


def escape_field(text):
    return text.replace("\\", "\\\\").replace("\t", "\\t").replace("\n", "\\n")


def read_tsv(path):
    """Returns {(context, source, comment): translation} and the line of each key."""
    entries = {}
    lines = {}
    ok = True
    with open(path, encoding="utf-8") as handle:
        for number, raw in enumerate(handle, 1):
            line = raw.rstrip("\n").rstrip("\r")
            if not line.strip() or line.startswith("#"):
                continue
            fields = line.split("\t")
            if len(fields) not in (3, 4) or not fields[0] or not fields[1]:
                print(f"{path}:{number}: expected context, source, translation "
                      f"[, disambiguation] separated by tabs", file=sys.stderr)
                ok = False
                continue
            context, source, translation = (unescape_field(f) for f in fields[:3])
            comment = unescape_field(fields[3]) if len(fields) == 4 else ""
            key = (context, source, comment)
            if key in entries and entries[key] != translation:
                print(f"{path}:{number}: second, different translation for "
                      f"{context} / {source}", file=sys.stderr)
                ok = False
                continue
            entries[key] = translation
            lines[key] = f"{path}:{number}"
    return entries, lines, ok


def messages(ts_text):
    """Yields (context, source, comment, attrs, translation match) for every message."""
    for ctx in CONTEXT_RE.finditer(ts_text):
        context = unprotect(ctx.group(2))
        for msg in MESSAGE_RE.finditer(ctx.group(4)):
            body = msg.group("body")
            source = SOURCE_RE.search(body)
            comment = COMMENT_RE.search(body)
            yield (context, unprotect(source.group(1)) if source else "",
                   unprotect(comment.group(1)) if comment else "",
                   msg.group("attrs"), TRANSLATION_RE.search(body))


def fill(ts_path, entries, lines):
    with open(ts_path, encoding="utf-8", newline="") as handle:
        ts_text = handle.read()
    used = set()

    def fill_message(context, msg):
        body = msg.group("body")
        source = SOURCE_RE.search(body)
        comment = COMMENT_RE.search(body)
        key = (context, unprotect(source.group(1)) if source else "",
               unprotect(comment.group(1)) if comment else "")
        if key not in entries:
            return msg.group(0)
        if 'numerus="yes"' in msg.group("attrs"):
            print(f"{lines[key]}: {key[0]} / {key[1]} has plural forms; "
                  f"edit it in Qt Linguist", file=sys.stderr)
            used.add(key)
            return msg.group(0)
        used.add(key)
        trans = TRANSLATION_RE.search(body)
        kind = TYPE_RE.search(trans.group("attrs") or "") if trans else None
        keep = f' type="{kind.group(1)}"' if kind and kind.group(1) in ("vanished", "obsolete") else ""
        new = f"<translation{keep}>{protect(entries[key])}</translation>"
        if trans:
            body = body[:trans.start()] + new + body[trans.end():]
        else:
            body = body.rstrip() + "\n        " + new + "\n    "
        return f"<message{msg.group('attrs')}>{body}</message>"

    def fill_context(ctx):
        context = unprotect(ctx.group(2))
        inner = MESSAGE_RE.sub(lambda m: fill_message(context, m), ctx.group(4))
        return ctx.group(1) + ctx.group(2) + ctx.group(3) + inner + ctx.group(5)

    new_text = CONTEXT_RE.sub(fill_context, ts_text)
    if new_text != ts_text:
        with open(ts_path, "w", encoding="utf-8", newline="") as handle:
            handle.write(new_text)

    missing = [key for key in entries if key not in used]
    for key in missing:
        print(f"{lines[key]}: no message {key[0]} / {key[1]!r} in {ts_path} "
              f"(run scripts/ts_update.sh first)", file=sys.stderr)
    print(f"{ts_path}: {len(used)} of {len(entries)} texts filled", file=sys.stderr)
    return not missing


def report(ts_path):
    with open(ts_path, encoding="utf-8") as handle:
        ts_text = handle.read()
    count = 0
    for context, source, comment, _attrs, trans in messages(ts_text):
        kind = TYPE_RE.search(trans.group("attrs") or "") if trans else None
        if kind and kind.group(1) in ("vanished", "obsolete"):
            continue
        # A text lupdate carried over but left unfinished counts as missing too:
        # the catalogue should say plainly which texts nobody has checked.
        if trans and trans.group("text") and not (kind and kind.group(1) == "unfinished"):
            continue
        fields = [context, source, ""] + ([comment] if comment else [])
        print("\t".join(escape_field(f) for f in fields))
        count += 1
    print(f"{ts_path}: {count} texts without translation", file=sys.stderr)
    return True


def identity(ts_path):
    with open(ts_path, encoding="utf-8") as handle:
        ts_text = handle.read()
    entries, lines = {}, {}
    for context, source, comment, attrs, trans in messages(ts_text):
        kind = TYPE_RE.search(trans.group("attrs") or "") if trans else None
        if kind and kind.group(1) in ("vanished", "obsolete"):
            continue
        if 'numerus="yes"' in attrs or (trans and trans.group("text")):
            continue
        entries[(context, source, comment)] = source
        lines[(context, source, comment)] = ts_path
    return fill(ts_path, entries, lines)


def main(argv):
    if len(argv) == 3 and argv[1] == "--report":
        return 0 if report(argv[2]) else 1
    if len(argv) == 3 and argv[1] == "--identity":
        return 0 if identity(argv[2]) else 1
    if len(argv) < 3 or argv[1].startswith("-"):
        print(__doc__, file=sys.stderr)
        return 2
    entries, lines, ok = {}, {}, True
    for tsv in argv[2:]:
        more, more_lines, more_ok = read_tsv(tsv)
        ok = ok and more_ok
        for key, value in more.items():
            if key in entries and entries[key] != value:
                print(f"{more_lines[key]}: differs from {lines[key]}", file=sys.stderr)
                ok = False
                continue
            entries[key] = value
            lines[key] = more_lines[key]
    if not fill(argv[1], entries, lines):
        ok = False
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
