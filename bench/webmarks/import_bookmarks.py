#!/usr/bin/env python3
"""The bookmark file import done in Python, for bench/webmarks/run.sh: html.parser reads the
file, sqlite3 stores the rows, all in one transaction, with the same rules (a folder stack per
DL, the innermost folder as category, DD as notes, javascript:/data:/place: and addresses
over 255 characters skipped, texts cut to the field widths, stored bookmarks skipped).

    import_bookmarks.py create DB DDL_FILE   a fresh database with the webmarks table
    import_bookmarks.py import DB FILE       the import
"""
import os
import sqlite3
import sys
from html.parser import HTMLParser

TO_SPACE = str.maketrans("\t\n\r\f", "    ")


def collapse(text):
    """HTML text as a browser shows it: runs of blanks as one space, none at the ends."""
    return " ".join(filter(None, text.translate(TO_SPACE).split(" ")))


class Reader(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.stack = []
        self.pending = None
        self.into = None
        self.text = []
        self.href = ""
        self.last = None
        self.rows = []

    def finish(self):
        if self.into == "a" and self.stack:
            self.rows.append([collapse("".join(self.text)), self.href, self.stack[-1], ""])
            self.last = len(self.rows) - 1
        elif self.into == "h3":
            self.pending = collapse("".join(self.text))
        elif self.into == "dd":
            self.rows[self.last][3] = collapse("".join(self.text))
            self.last = None
        self.into = None
        self.text = []

    def handle_starttag(self, tag, attrs):
        if tag == "a":
            self.finish()
            self.pending = None
            self.last = None
            self.href = next((v or "" for k, v in attrs if k == "href"), "")
            self.into = "a"
        elif tag == "h3":
            self.finish()
            self.last = None
            self.into = "h3"
        elif tag == "dd":
            self.finish()
            if self.last is not None:
                self.into = "dd"
        elif tag == "dt":
            self.finish()
            self.last = None
        elif tag == "dl":
            self.finish()
            outer = self.stack[-1] if self.stack else ""
            self.stack.append(self.pending if self.pending is not None else outer)
            self.pending = None
            self.last = None

    def handle_endtag(self, tag):
        if (tag, self.into) in (("a", "a"), ("h3", "h3"), ("dd", "dd")):
            self.finish()
        elif tag == "dl":
            self.finish()
            if self.stack:
                self.stack.pop()
            self.pending = None
            self.last = None

    def handle_data(self, data):
        if self.into:
            self.text.append(data)


def casefold_compare(a, b):
    a, b = a.casefold(), b.casefold()
    return (a > b) - (a < b)


def connect(path):
    db = sqlite3.connect(path)
    # The store's indexes may use its letter-case-blind collation.
    db.create_collation("VUMOCASE", casefold_compare)
    return db


def main():
    if len(sys.argv) == 4 and sys.argv[1] == "create":
        if os.path.exists(sys.argv[2]):
            os.remove(sys.argv[2])
        db = connect(sys.argv[2])
        db.executescript(open(sys.argv[3]).read())
        db.close()
        return 0
    if len(sys.argv) != 4 or sys.argv[1] != "import":
        print(__doc__, file=sys.stderr)
        return 2
    with open(sys.argv[3], "rb") as f:
        raw = f.read()
    if len(raw) > 100 * 1024 * 1024:
        return 1
    reader = Reader()
    reader.feed(raw.decode("utf-8", errors="replace"))
    reader.close()
    db = connect(sys.argv[2])
    added = skipped = 0
    with db:
        stored = set(db.execute("SELECT Name, URL, Category FROM webmarks"))
        rows = []
        for name, url, category, notes in reader.rows:
            url = url.replace("\t", "").replace("\n", "").replace("\r", "").strip(
                "".join(map(chr, range(33))))
            if not url or url.lower().startswith(("javascript:", "data:", "place:")) \
                    or len(url) > 255:
                skipped += 1
                continue
            row = ((name or url)[:80].rstrip(" "), url, category[:40].rstrip(" "),
                   notes[:255].rstrip(" "))
            if row[:3] in stored:
                skipped += 1
                continue
            stored.add(row[:3])
            rows.append(row)
        db.executemany("INSERT INTO webmarks (Name, URL, Category, Notes) VALUES (?, ?, ?, ?)",
                       rows)
        added = len(rows)
    db.close()
    print(f"{added} added, {skipped} skipped", file=sys.stderr)
    return 0


if __name__ == "__main__":
    sys.exit(main())
