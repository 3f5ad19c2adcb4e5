#!/usr/bin/env bash
# The printed contact list of 5,000 contacts with two notes each, Letter paper, to a PDF file:
# the print window's OK against QTextDocument::print of the same texts as one document, side
# by side in one run; then the peak memory of each (printing blocks the window until the job
# is written).
# Usage: bench/reports/run.sh [BUILD_DIR] [WORK_DIR] [CONTACTS]
set -euo pipefail
build=${1:-build}
bin=$(cd "$build/bin" && pwd)
work=${2:-$(mktemp -d)}
count=${3:-5000}
mkdir -p "$work"
work=$(cd "$work" && pwd)
command -v hyperfine >/dev/null || { echo "needs hyperfine (apt-get install hyperfine)"; exit 1; }
rm -rf "$work/Data"
"$bin/bench_reports" fill "$work/Data" "$count"

hyperfine -N --warmup 1 --runs 5 --export-json "$work/reports.json" \
    -n "QTextDocument::print" "$bin/bench_reports textdoc $work/Data $work/textdoc.pdf" \
    -n "contact list, Letter" "$bin/bench_reports window $work/Data $work/list.pdf" \
    -n "contact list, half-letter" "$bin/bench_reports window $work/Data $work/list3.pdf half"
python3 - "$work/reports.json" <<'PY'
import json, sys
r = json.load(open(sys.argv[1]))["results"]
peer = r[0]["mean"]
for x in r:
    print(f'{x["command"]}: {x["mean"]:.2f} s +- {x["stddev"]:.2f}, ratio to QTextDocument::print {x["mean"] / peer:.2f}')
PY
for mode in "textdoc $work/Data $work/textdoc.pdf" "window $work/Data $work/list.pdf"; do
    /usr/bin/time -f "peak memory %M KB: $mode" "$bin/bench_reports" $mode
done
pdfinfo "$work/textdoc.pdf" | grep Pages | sed 's/^/QTextDocument::print /'
pdfinfo "$work/list.pdf" | grep Pages | sed 's/^/contact list /'
