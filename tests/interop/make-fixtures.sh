#!/usr/bin/env bash
# Makes the interop fixtures of tests/data/rtf: writes the sources (HTML for LibreOffice,
# Markdown for pandoc, a PNG and a JPEG picture), has LibreOffice Writer and pandoc turn them
# into RTF, and has LibreOffice describe each RTF file's structure (tables, merges, widths,
# nesting, pictures, headings, links, spacing) in NAME.expected.json, which
# tests/words/tst_rtfinterop checks the reader against. The expectations thus come from
# LibreOffice, not from our code. Run by hand after changing a source; commit what it writes.
# Needs: soffice (libreoffice-writer-nogui), pandoc, python3, pnmtojpeg (netpbm).
# Usage: tests/interop/make-fixtures.sh
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
data=$(cd "$here/../data/rtf" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for tool in soffice pandoc python3 pnmtojpeg; do
    command -v "$tool" >/dev/null || { echo "make-fixtures.sh: $tool is missing" >&2; exit 2; }
done

# Pictures, 40 x 30 pixels: a PNG written byte by byte, a JPEG from a PPM.
python3 - "$data/interop-picture.png" "$work/photo.ppm" <<'PY'
import struct, sys, zlib
w, h = 40, 30
rows = b"".join(b"\0" + bytes(v for x in range(w) for v in (x * 6, y * 8, 200 - x * 4))
                for y in range(h))
def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(
        ">I", zlib.crc32(kind + body) & 0xFFFFFFFF)
png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)) +
       chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))
open(sys.argv[1], "wb").write(png)
ppm = b"P6\n%d %d\n255\n" % (w, h) + bytes(
    v for y in range(h) for x in range(w) for v in (250 - y * 6, 120, x * 6))
open(sys.argv[2], "wb").write(ppm)
PY
pnmtojpeg --quality=80 "$work/photo.ppm" >"$data/interop-photo.jpg"
png64=$(base64 -w0 "$data/interop-picture.png")
jpg64=$(base64 -w0 "$data/interop-photo.jpg")

# LibreOffice: one document per feature, so that a fault shows in the feature's own row.
cat >"$data/libreoffice-tables.html" <<'EOF'
<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>tables</title></head>
<body>
<p>Merged cells:</p>
<table border="1" cellspacing="0" cellpadding="4">
<col width="96"><col width="144"><col width="192">
<tr><td colspan="2">A1 and B1 joined</td><td>C1</td></tr>
<tr><td>A2</td><td>B2</td><td rowspan="2">C2 and C3 joined</td></tr>
<tr><td>A3</td><td>B3</td></tr>
</table>
<p>A nested table:</p>
<table border="1" cellspacing="0" cellpadding="4">
<col width="192"><col width="240">
<tr><td>outer 1</td><td>outer 2</td></tr>
<tr><td>outer 3</td><td><p>inner table:</p>
<table border="1" cellspacing="0" cellpadding="2">
<col width="96"><col width="96">
<tr><td>in 1</td><td>in 2</td></tr>
<tr><td>in 3</td><td>in 4</td></tr>
</table></td></tr>
</table>
<p>After the tables.</p>
</body></html>
EOF
cat >"$data/libreoffice-pictures.html" <<EOF
<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>pictures</title></head>
<body>
<p>A PNG picture at its own size:</p>
<p><img src="data:image/png;base64,$png64" width="40" height="30" alt="png"></p>
<p>A JPEG picture scaled up:</p>
<p><img src="data:image/jpeg;base64,$jpg64" width="96" height="72" alt="jpeg"></p>
</body></html>
EOF
cat >"$data/libreoffice-headings.html" <<'EOF'
<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>headings</title></head>
<body>
<h1>Heading one</h1>
<p style="margin-top:0.5in; margin-bottom:0.25in">Spaced paragraph, half an inch before and a quarter after.</p>
<h2>Heading two</h2>
<p style="margin-top:0; margin-bottom:0">Tight paragraph, no space around it.</p>
<p>A link to <a href="https://example.org/vumo/interop?x=1&amp;y=2">the example page</a> and
one <a href="https://example.net/second">more</a>.</p>
</body></html>
EOF

# pandoc merges no cells and nests no tables: its document holds what it can.
cat >"$data/pandoc-interop.md" <<'EOF'
# Heading one

Text with a [link](https://example.org/pandoc/interop) in it.

## Heading two

| Fruit | Colour | Price |
|-------|--------|-------|
| apple | red    | 1     |
| pear  | green  | 2     |

A PNG picture: ![png](interop-picture.png){width=40px height=30px}

A JPEG picture: ![jpeg](interop-photo.jpg){width=96px height=72px}
EOF

profile="$work/profile"
(cd "$data" && soffice --headless -env:UserInstallation="file://$profile" \
    --infilter="HTML (StarWriter)" --convert-to rtf --outdir "$data" \
    libreoffice-tables.html libreoffice-pictures.html libreoffice-headings.html) >/dev/null
(cd "$data" && pandoc -s -f markdown -t rtf pandoc-interop.md -o pandoc-interop.rtf)

# LibreOffice's own view of each RTF file is the expectation.
fixtures=(libreoffice-tables libreoffice-pictures libreoffice-headings pandoc-interop)
inputs=()
for f in "${fixtures[@]}"; do inputs+=("$data/$f.rtf"); done
soffice --headless -env:UserInstallation="file://$profile" --convert-to fodt \
    --outdir "$work/fodt" "${inputs[@]}" >/dev/null
for f in "${fixtures[@]}"; do
    python3 "$here/structure.py" fodt "$work/fodt/$f.fodt" >"$data/$f.expected.json"
done
echo "made: ${fixtures[*]}"
