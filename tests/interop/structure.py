#!/usr/bin/env python3
"""The structure of a text document as the interop checks compare it.

  structure.py fodt FILE.fodt      prints the structure LibreOffice shows in a flat ODF file
  structure.py pandoc FILE.json    prints what pandoc's JSON holds (no merges, widths, spacing)
  structure.py compare A.json B.json [ASPECT...]
                                   prints one line per aspect, "same" or "different: ...",
                                   and exits 1 when any aspect differs
  structure.py report MANIFEST     compares the pairs MANIFEST lists, one a line:
                                   LABEL<tab>lo|pandoc<tab>A.json<tab>B.json[<tab>C.json];
                                   prints a table of pair x aspect and the differences, exits
                                   1 on any. For pandoc, C is LibreOffice's structure of the
                                   original: an aspect pandoc misreads in the original A but
                                   reads in B as LibreOffice shows it is "fixed", not a fault

The structure, lengths in pixels at 96 per inch (what the word processor's document uses):
  tables   one entry per table in document order, an outer table before those inside it:
           depth (0 top level, 1 inside a cell of another table...), rows, columns,
           cells: [row, column, rows spanned, columns spanned] of each cell that is not
           covered by a merge, covered: the number of covered places, widths: the column
           widths (null where the program gives none)
  images   [width, height] of each picture
  headings the outline level of each heading
  links    each link's address, in order
  spacing  {paragraph text (no white space, 40 characters): [space before, space after]}
           for paragraphs with space before or after
tests/words/rtfstructure.h computes the same from a QTextDocument.
"""
import json
import re
import sys
import xml.etree.ElementTree as ET

NS = {
    "office": "urn:oasis:names:tc:opendocument:xmlns:office:1.0",
    "style": "urn:oasis:names:tc:opendocument:xmlns:style:1.0",
    "text": "urn:oasis:names:tc:opendocument:xmlns:text:1.0",
    "table": "urn:oasis:names:tc:opendocument:xmlns:table:1.0",
    "draw": "urn:oasis:names:tc:opendocument:xmlns:drawing:1.0",
    "fo": "urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0",
    "svg": "urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0",
    "xlink": "http://www.w3.org/1999/xlink",
}
ASPECTS = ["tables", "rows/cells", "merges", "widths", "nesting", "images", "image sizes",
           "headings", "links", "spacing"]
PANDOC_ASPECTS = ["tables", "rows/cells", "images", "headings", "links"]
TWIP = 1 / 15  # pixels


def q(name):
    prefix, local = name.split(":")
    return "{%s}%s" % (NS[prefix], local)


def pixels(length):
    """An ODF length ("1.5in", "0.423cm", "12pt") in pixels at 96 per inch."""
    if not length:
        return None
    m = re.fullmatch(r"(-?[0-9.]+)(in|cm|mm|pt|pc|px)", length.strip())
    if not m:
        return None
    per = {"in": 96, "cm": 96 / 2.54, "mm": 96 / 25.4, "pt": 96 / 72, "pc": 16, "px": 1}
    return float(m.group(1)) * per[m.group(2)]


def text_key(text):
    return "".join(text.split())[:40]


class Styles:
    """Paragraph and column properties with the style chain resolved."""

    def __init__(self, root):
        self.styles = {}  # (family, name) -> element
        self.defaults = {}
        for el in root.iter(q("style:style")):
            self.styles[(el.get(q("style:family")), el.get(q("style:name")))] = el
        for el in root.iter(q("style:default-style")):
            self.defaults[el.get(q("style:family"))] = el

    def prop(self, family, name, props, attr):
        seen = set()
        while name and (family, name) not in seen:
            seen.add((family, name))
            el = self.styles.get((family, name))
            if el is None:
                break
            p = el.find(q(props))
            if p is not None and p.get(q(attr)) is not None:
                return p.get(q(attr))
            name = el.get(q("style:parent-style-name"))
        d = self.defaults.get(family)
        if d is not None:
            p = d.find(q(props))
            if p is not None:
                return p.get(q(attr))
        return None


def table_rows(table):
    """The rows of an ODF table, through header-rows and row-groups."""
    for child in table:
        if child.tag == q("table:table-row"):
            for _ in range(int(child.get(q("table:number-rows-repeated"), "1"))):
                yield child
        elif child.tag in (q("table:table-header-rows"), q("table:table-rows"),
                           q("table:table-row-group")):
            yield from table_rows(child)


def table_columns(table):
    # Only the table's own columns, not those of a table inside one of its cells.
    own = []
    for child in table:
        if child.tag == q("table:table-column"):
            own.append(child)
        elif child.tag in (q("table:table-columns"), q("table:table-header-columns"),
                           q("table:table-column-group")):
            own.extend(c for c in child if c.tag == q("table:table-column"))
    return own


def inside_table_depth(el, parents):
    depth = 0
    p = parents.get(el)
    while p is not None:
        if p.tag == q("table:table"):
            depth += 1
        p = parents.get(p)
    return depth


def paragraph_text(el):
    out = []

    def walk(e):
        if e.tag in (q("draw:frame"), q("text:note"), q("table:table")):
            return
        if e.text:
            out.append(e.text)
        for c in e:
            walk(c)
            if c.tail:
                out.append(c.tail)

    walk(el)
    return "".join(out)


def from_fodt(path):
    root = ET.parse(path).getroot()
    styles = Styles(root)
    body = root.find(q("office:body"))
    parents = {c: p for p in body.iter() for c in p}
    result = {"tables": [], "images": [], "headings": [], "links": [], "spacing": {}}
    for el in body.iter():
        if el.tag == q("table:table"):
            cols = table_columns(el)
            widths = []
            for c in cols:
                w = pixels(styles.prop("table-column", c.get(q("table:style-name")),
                                       "style:table-column-properties", "style:column-width"))
                widths += [round(w, 2) if w is not None else None] * int(
                    c.get(q("table:number-columns-repeated"), "1"))
            cells, covered, nrows = [], 0, 0
            for r, row in enumerate(table_rows(el)):
                nrows += 1
                col = 0
                for cell in row:
                    n = int(cell.get(q("table:number-columns-repeated"), "1"))
                    for _ in range(n):
                        if cell.tag == q("table:covered-table-cell"):
                            covered += 1
                        elif cell.tag == q("table:table-cell"):
                            cells.append([r, col, int(cell.get(q("table:number-rows-spanned"), "1")),
                                          int(cell.get(q("table:number-columns-spanned"), "1"))])
                        col += 1
            result["tables"].append({"depth": inside_table_depth(el, parents), "rows": nrows,
                                     "columns": len(widths), "cells": cells,
                                     "covered": covered, "widths": widths})
        elif el.tag == q("draw:frame") and el.find(q("draw:image")) is not None:
            w, h = pixels(el.get(q("svg:width"))), pixels(el.get(q("svg:height")))
            result["images"].append([round(w, 2) if w else None, round(h, 2) if h else None])
        elif el.tag == q("text:a"):
            href = el.get(q("xlink:href"))
            result["links"].append(href)
        if el.tag in (q("text:p"), q("text:h")):
            if el.tag == q("text:h"):
                result["headings"].append(int(el.get(q("text:outline-level"), "1")))
            name = el.get(q("text:style-name"))
            top = pixels(styles.prop("paragraph", name, "style:paragraph-properties",
                                     "fo:margin-top")) or 0
            bottom = pixels(styles.prop("paragraph", name, "style:paragraph-properties",
                                        "fo:margin-bottom")) or 0
            key = text_key(paragraph_text(el))
            if key and key not in result["spacing"] and (
                    round(top / TWIP) or round(bottom / TWIP)):
                result["spacing"][key] = [round(top, 3), round(bottom, 3)]
    result["links"] = merge_runs(result["links"])
    return result


def merge_runs(links):
    """One address per link: a link split into runs (by formatting) counts once."""
    out = []
    for href in links:
        if not out or out[-1] != href:
            out.append(href)
    return out


def from_pandoc(path):
    doc = json.load(open(path, encoding="utf-8"))
    result = {"tables": [], "images": [], "headings": [], "links": []}

    def rows_of(table):
        _attr, _caption, _specs, head, bodies, foot = table
        rows = list(head[1])
        for b in bodies:
            rows += b[2] + b[3]
        rows += foot[1]
        return rows

    def walk(node, depth):
        if isinstance(node, dict):
            t, c = node.get("t"), node.get("c")
            if t == "Table":
                rows = rows_of(c)
                result["tables"].append({"depth": depth, "rows": len(rows),
                                         "cells": sum(len(r[1]) for r in rows)})
                walk(c, depth + 1)
                return
            if t == "Image":
                result["images"].append(c[2][0])
            elif t == "Header":
                result["headings"].append(c[0])
            elif t == "Link":
                result["links"].append(c[2][0])
            walk(c, depth)
        elif isinstance(node, list):
            for n in node:
                walk(n, depth)

    walk(doc.get("blocks", []), 0)
    return result


def pandoc_view(structure):
    """What pandoc could show of a structure: tables with rows and cells, pictures,
    headings and links."""
    return {"tables": [{"depth": t["depth"], "rows": t["rows"], "cells": len(t["cells"])}
                       for t in structure.get("tables", [])],
            "images": structure.get("images", []), "headings": structure.get("headings", []),
            "links": structure.get("links", [])}


def near(a, b, tolerance):
    if a is None or b is None:
        return a is None and b is None
    return abs(a - b) <= tolerance(a)


def compare(a, b, aspects):
    """{aspect: None when the same, else a short description of the difference}"""
    ta, tb = a.get("tables", []), b.get("tables", [])
    out = {}

    def per_table(fn):
        if len(ta) != len(tb):
            return "%d tables against %d" % (len(ta), len(tb))
        for i, (x, y) in enumerate(zip(ta, tb)):
            d = fn(x, y)
            if d:
                return "table %d: %s" % (i + 1, d)
        return None

    for aspect in aspects:
        d = None
        if aspect == "tables":
            d = None if len(ta) == len(tb) else "%d against %d" % (len(ta), len(tb))
        elif aspect == "rows/cells":
            def rc(x, y):
                fx = (x["rows"], x.get("columns"), len(x["cells"]) if isinstance(
                    x["cells"], list) else x["cells"])
                fy = (y["rows"], y.get("columns"), len(y["cells"]) if isinstance(
                    y["cells"], list) else y["cells"])
                return None if fx == fy else "rows, columns, cells %s against %s" % (fx, fy)
            d = per_table(rc)
        elif aspect == "merges":
            def merges(x, y):
                sx = sorted(c for c in x["cells"] if c[2] > 1 or c[3] > 1)
                sy = sorted(c for c in y["cells"] if c[2] > 1 or c[3] > 1)
                if sx != sy or x["covered"] != y["covered"]:
                    return "spans %s, %d covered against %s, %d covered" % (
                        sx, x["covered"], sy, y["covered"])
                return None
            d = per_table(merges)
        elif aspect == "widths":
            def widths(x, y):
                wx, wy = x["widths"], y["widths"]
                if len(wx) != len(wy) or not all(
                        near(p, r, lambda v: abs(v) * 0.02 + 0.01) for p, r in zip(wx, wy)):
                    return "%s against %s" % (wx, wy)
                return None
            d = per_table(widths)
        elif aspect == "nesting":
            dx, dy = [t["depth"] for t in ta], [t["depth"] for t in tb]
            d = None if dx == dy else "depths %s against %s" % (dx, dy)
        elif aspect == "images":
            ia, ib = a.get("images", []), b.get("images", [])
            d = None if len(ia) == len(ib) else "%d against %d" % (len(ia), len(ib))
        elif aspect == "image sizes":
            ia, ib = a.get("images", []), b.get("images", [])
            ok = len(ia) == len(ib) and all(
                near(p, r, lambda v: abs(v) * 0.02 + 0.01)
                for x, y in zip(ia, ib) for p, r in zip(x, y))
            d = None if ok else "%s against %s" % (ia, ib)
        elif aspect in ("headings", "links"):
            x, y = a.get(aspect, []), b.get(aspect, [])
            d = None if x == y else "%s against %s" % (x, y)
        elif aspect == "spacing":
            x, y = a.get("spacing", {}), b.get("spacing", {})
            bad = sorted(k for k in set(x) | set(y)
                         if k not in x or k not in y or not all(
                             near(p, r, lambda v: TWIP + 1e-6) for p, r in zip(x[k], y[k])))
            d = None if not bad else "; ".join(
                "%s: %s against %s" % (k, x.get(k), y.get(k)) for k in bad[:3])
        out[aspect] = d
    return out


SHORT = {"rows/cells": "rows", "image sizes": "img size", "headings": "heads"}


def report(manifest):
    rows = []
    for line in open(manifest, encoding="utf-8"):
        if not line.strip():
            continue
        label, kind, pa, pb, *pc = line.rstrip("\n").split("\t")
        aspects = ASPECTS if kind == "lo" else PANDOC_ASPECTS
        fixed = set()
        try:
            a = json.load(open(pa, encoding="utf-8"))
            b = json.load(open(pb, encoding="utf-8"))
            result = compare(a, b, aspects)
            if pc:
                lo = compare(pandoc_view(json.load(open(pc[0], encoding="utf-8"))), b, aspects)
                fixed = {x for x in aspects if result[x] and lo[x] is None}
                for x in fixed:
                    result[x] = None
        except (OSError, ValueError) as e:
            result = {x: "not read: %s" % e for x in aspects}
        rows.append((label, result, fixed))
    width = max(len(r[0]) for r in rows) + 2
    heads = [SHORT.get(a, a) for a in ASPECTS]
    print("".ljust(width) + " ".join(h.ljust(8) for h in heads))
    for label, result, fixed in rows:
        cells = []
        for a in ASPECTS:
            cell = "-" if a not in result else (
                "fixed" if a in fixed else "same" if result[a] is None else "DIFF")
            cells.append(cell.ljust(max(8, len(SHORT.get(a, a)))))
        print(label.ljust(width) + " ".join(cells))
    bad = [(label, a, d) for label, result, _ in rows for a, d in result.items() if d]
    if bad:
        print()
        for label, a, d in bad:
            print("%s: %s: %s" % (label, a, d))
    return 1 if bad else 0


def main(argv):
    if len(argv) == 3 and argv[1] == "report":
        return report(argv[2])
    if len(argv) >= 3 and argv[1] == "fodt":
        json.dump(from_fodt(argv[2]), sys.stdout, indent=1, ensure_ascii=False)
        print()
        return 0
    if len(argv) >= 3 and argv[1] == "pandoc":
        json.dump(from_pandoc(argv[2]), sys.stdout, indent=1, ensure_ascii=False)
        print()
        return 0
    if len(argv) >= 4 and argv[1] == "compare":
        a = json.load(open(argv[2], encoding="utf-8"))
        b = json.load(open(argv[3], encoding="utf-8"))
        aspects = argv[4:] or ASPECTS
        result = compare(a, b, aspects)
        for aspect in aspects:
            print("%s\t%s" % (aspect, "same" if result[aspect] is None
                                       else "different: " + result[aspect]))
        return 1 if any(v is not None for v in result.values()) else 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
