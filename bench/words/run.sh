#!/usr/bin/env bash
# Opening and saving a 4-5 MB RTF document (written by pandoc from generated Markdown with
# headings, bold, italic and bullets), against pandoc reading the same file to plain text.
# Usage: bench/words/run.sh [BUILD_DIR]. Needs pandoc and hyperfine.
set -euo pipefail
build=${1:-build}
bin=$(cd "$build/bin" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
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
echo "document: $(stat -c %s "$work/doc.rtf") bytes"
QT_QPA_PLATFORM=offscreen "$bin/bench_rtf" "$work/doc.rtf"
QT_QPA_PLATFORM=offscreen hyperfine -N --warmup 1 --runs 5 \
    "$bin/bench_rtf $work/doc.rtf" "pandoc -f rtf -t plain $work/doc.rtf -o $work/doc.txt"
QT_QPA_PLATFORM=offscreen /usr/bin/time -f "Vumo Office: max resident %M KB" "$bin/bench_rtf" "$work/doc.rtf" >/dev/null
/usr/bin/time -f "pandoc: max resident %M KB" pandoc -f rtf -t plain "$work/doc.rtf" -o "$work/doc.txt"
