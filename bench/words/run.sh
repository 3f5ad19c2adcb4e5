#!/usr/bin/env bash
# The word processor on big RTF documents, against pandoc reading the same files to plain text.
#  1. a 4-5 MB document written by pandoc from generated Markdown (headings, bold, italic,
#     bullets);
#  2. a document with 200 tables and 50 pictures written here, and its plain twin: the same
#     text with every table cell a paragraph of its own and no pictures;
#  3. one paragraph of 400,000 characters.
# Targets: opening and saving 10 times faster than pandoc and under a quarter of its peak
# memory (1, 2); a key press in the middle of the tables document at most 1.5 times the 99th
# percentile of one in its twin, measured side by side (2); typing in the long paragraph (3)
# is reported.
# Also: the print preview of a 300-page document (laid out and its window shown) against
# QTextDocument::print of the same document to PDF, at most 1.5 times, with both peaks.
# Usage: bench/words/run.sh [BUILD_DIR] [preview] (a Release build; "preview" runs only the
# print preview part). Needs pandoc and hyperfine.
set -euo pipefail
build=${1:-build}
bin=$(cd "$build/bin" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen

failed=0
verdict() { # name, ok (1/0), detail
    if [ "$2" = 1 ]; then echo "PASS $1: $3"; else echo "FAIL $1: $3"; failed=1; fi
}

preview() {
    echo "== print preview of 300 pages against QTextDocument::print to PDF (5 runs each)"
    for _ in 1 2 3 4 5; do
        for mode in preview qtprint print; do "$bin/bench_preview" "$mode"; done
    done | tee "$work/preview"
    median() { grep "^$1:" "$work/preview" | sed -E 's/.* ([0-9]+) ms.*/\1/' | sort -n | sed -n 3p; }
    most() { grep "^$1:" "$work/preview" | sed -E 's/.*peak ([0-9]+) KB/\1/' | sort -n | tail -1; }
    local ours theirs
    ours=$(median preview)
    theirs=$(median qtprint)
    verdict "print preview at most 1.5 times QTextDocument::print to PDF (medians)" \
        "$(python3 -c "print(int($ours <= 1.5 * $theirs))")" \
        "$ours ms against $theirs ms; Print itself $(median print) ms; peak $(most preview) KB against $(most qtprint) KB (Print $(most print) KB)"
}
if [ "${2:-}" = preview ]; then
    preview
    exit $failed
fi

python3 - "$work/doc.md" <<'PY'
import random, sys
random.seed(7)
words = "alpha beta gamma delta office letter contact calendar mail folder window".split()
out = []
for s in range(2400):
    out.append(f"# Section {s}\n")
    for p in range(3):
        ws = [random.choice(words) for _ in range(60)]
        ws[5] = f"**{ws[5]}**"; ws[17] = f"*{ws[17]}*"; ws[30] = f"***{ws[30]}***"
        out.append(" ".join(ws) + "\n")
    for b in range(4):
        out.append("- " + " ".join(random.choice(words) for _ in range(8)))
    out.append("")
open(sys.argv[1], "w").write("\n".join(out))
PY
pandoc -s -f markdown -t rtf "$work/doc.md" -o "$work/doc.rtf"

# The tables document and its twin come from one walk, so both hold the same text.
python3 - "$work/tables.rtf" "$work/twin.rtf" "$work/long.rtf" <<'PY'
import random, struct, sys, zlib
random.seed(11)
words = "alpha beta gamma delta office letter contact calendar mail folder window".split()

def png(w, h, seed):
    rows = b"".join(b"\0" + bytes(v for x in range(w) for v in
                                  ((x * 4 + seed) % 256, (y * 5) % 256, (x + y + seed * 7) % 256))
                    for y in range(h))
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))

def text(n):
    ws = [random.choice(words) for _ in range(n)]
    if n > 30:
        ws[5] = "{\\b " + ws[5] + "}"; ws[17] = "{\\i " + ws[17] + "}"
        ws[30] = "{\\b\\i " + ws[30] + "}"
    return " ".join(ws)

head = ("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman Times New Roman;}{\\f1\\fswiss Arial;}}"
        "\\f0\\fs24\n")
rich, twin = [head], [head]
def both(s):
    rich.append(s); twin.append(s)
sections, tables, pictures = 2400, 200, 50
for s in range(sections):
    both(f"\\pard\\sb240\\sa120\\b\\f1\\fs32 Section {s}\\b0\\f0\\fs24\\par\n")
    for p in range(3):
        both("\\pard\\sa120 " + text(60) + "\\par\n")
    for b in range(4):
        both("\\pard\\li360\\fi-360 \\bullet\\tab " + text(8) + "\\par\n")
    if s % (sections // tables) == 0:
        cols = 3 + s % 3
        edges = "".join(f"\\cellx{(c + 1) * 9000 // cols}" for c in range(cols))
        for r in range(4):
            cells = [text(4) for _ in range(cols)]
            rich.append(f"\\trowd\\trgaph108{edges}\n\\pard\\intbl " +
                        "".join(c + "\\cell " for c in cells) + "\\row\n")
            twin.append("".join("\\pard " + c + "\\par\n" for c in cells))
        both("\\pard\n")
    if s % (sections // pictures) == 0:
        w, h = 48 + s % 32, 32 + s % 24
        data = png(w, h, s).hex()
        rich.append(f"\\pard Figure {s}: {{\\pict\\pngblip\\picw{w}\\pich{h}"
                    f"\\picwgoal{w * 15}\\pichgoal{h * 15}\n{data}}}\\par\n")
        twin.append(f"\\pard Figure {s}: \\par\n")
rich.append("}\n"); twin.append("}\n")
open(sys.argv[1], "w").write("".join(rich))
open(sys.argv[2], "w").write("".join(twin))

para, n = [], 0
while n < 400000:
    w = random.choice(words); para.append(w); n += len(w) + 1
open(sys.argv[3], "w").write(head + "\\pard " + " ".join(para)[:400000] + "\\par}\n")
PY

# Prints the mean seconds of the two commands hyperfine compared, from its JSON export.
means() {
    python3 -c 'import json,sys; r=json.load(open(sys.argv[1]))["results"]; print(*(x["mean"] for x in r))' "$1"
}
# Peak resident KB of a command.
peak() {
    /usr/bin/time -f "%M" -o "$work/peak" "$@" >/dev/null 2>&1
    cat "$work/peak"
}

for doc in doc tables; do
    f="$work/$doc.rtf"
    echo "== $doc.rtf: $(stat -c %s "$f") bytes"
    "$bin/bench_rtf" "$f"
    hyperfine -N --warmup 1 --runs 5 --export-json "$work/h.json" \
        "$bin/bench_rtf $f" "pandoc -f rtf -t plain $f -o $work/out.txt"
    read -r ours theirs < <(means "$work/h.json")
    verdict "$doc.rtf open and save 10 times faster than pandoc" \
        "$(python3 -c "print(int($theirs >= 10 * $ours))")" \
        "$(python3 -c "print(f'{$ours*1000:.0f} ms against {$theirs*1000:.0f} ms, {$theirs/$ours:.1f} times')")"
    ours=$(peak "$bin/bench_rtf" "$f")
    theirs=$(peak pandoc -f rtf -t plain "$f" -o "$work/out.txt")
    verdict "$doc.rtf peak memory under a quarter of pandoc's" "$((ours * 4 < theirs ? 1 : 0))" \
        "$ours KB against $theirs KB"
done

echo "== typing in the middle: the tables document and its twin, side by side"
"$bin/bench_rtf" --type --keys 300 "$work/tables.rtf" "$work/twin.rtf" | tee "$work/typing"
p99() { grep "typing in $1" "$work/typing" | sed -E 's/.* ([0-9.]+) ms 99th percentile.*/\1/'; }
tables=$(p99 "$work/tables.rtf")
twin=$(p99 "$work/twin.rtf")
verdict "a key press among tables and pictures at most 1.5 times one in plain text (99th percentile)" \
    "$(python3 -c "print(int($tables <= 1.5 * $twin))")" "$tables ms against $twin ms"

echo "== typing in one paragraph of 400,000 characters"
"$bin/bench_rtf" --type --keys 200 "$work/long.rtf"
echo "== Replace All of \"the\" in a shown editor, against sed 's/the/THE/g'"
"$bin/bench_replace" --runs 5 "$work" | tee "$work/replace"
ratio=$(sed -nE 's/^ratio: ([0-9.]+)/\1/p' "$work/replace")
verdict "Replace All at most 2 times sed" "$(python3 -c "print(int($ratio <= 2))")" "ratio $ratio"

preview

echo "== spelling: 5 MB of English, 2% of its words with two letters swapped, against hunspell -l"
python3 - "$work/spell.txt" <<'PY'
# Sentences of the licence texts the system ships, shuffled into paragraphs (lines well under
# hunspell's line buffer), with two adjacent letters swapped in 2% of the longer words.
import glob, random, re, sys
random.seed(18)
text = " ".join(open(f, encoding="utf-8", errors="replace").read()
                for f in sorted(glob.glob("/usr/share/common-licenses/*")))
text = re.sub(r"\s+", " ", text)
sentences = [s.strip() for s in re.split(r"(?<=[.;:!?])\s+", text) if 20 < len(s.strip()) < 400]
target, out, size = 4_900_000, [], 0
def swap(m):
    w = m.group(0)
    if random.random() >= 0.02:
        return w
    for _ in range(8):
        i = random.randrange(len(w) - 1)
        if w[i] != w[i + 1]:
            return w[:i] + w[i + 1] + w[i] + w[i + 2:]
    return w
while size < target:
    para = re.sub(r"[A-Za-z]{4,}", swap,
                  " ".join(random.choice(sentences) for _ in range(random.randint(3, 9))))
    out.append(para)
    size += len(para) + 1
open(sys.argv[1], "w", encoding="utf-8").write("\n".join(out)[:target] + "\n")
PY
# Wall time follows whatever else the machine runs; the verdict takes the processor time
# (user and system) of each side and shows both.
/usr/bin/time -f "%e %U %S" -o "$work/t" "$bin/bench_spell" --out "$work/spell.ours" \
    "$work/spell.txt" 2> >(grep -v -e propagateSizeHints -e XDG_RUNTIME_DIR >&2)
read -r ours_wall ours_user ours_sys < "$work/t"
/usr/bin/time -f "%e %U %S" -o "$work/t" \
    sh -c "LC_ALL=C.UTF-8 hunspell -d en_US -l '$work/spell.txt' > '$work/spell.theirs'"
read -r theirs_wall theirs_user theirs_sys < "$work/t"
ours=$(python3 -c "print($ours_user + $ours_sys)")
theirs=$(python3 -c "print($theirs_user + $theirs_sys)")
verdict "the same misspellings as hunspell -l" \
    "$(cmp -s "$work/spell.ours" "$work/spell.theirs" && echo 1 || echo 0)" \
    "$(wc -l < "$work/spell.ours") words against $(wc -l < "$work/spell.theirs")"
verdict "load and check at most 1.2 times hunspell -l" \
    "$(python3 -c "print(int($ours <= 1.2 * $theirs))")" \
    "$(python3 -c "print(f'processor {$ours:.1f} s against {$theirs:.1f} s ({$ours/$theirs:.2f}); wall {$ours_wall:.1f} s against {$theirs_wall:.1f} s ({$ours_wall/$theirs_wall:.2f})')")"
"$bin/bench_spell" --library "$work/spell.txt"
"$bin/bench_spell" --suggest 200 "$work/spell.txt"
exit $failed
