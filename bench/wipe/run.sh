#!/usr/bin/env bash
# Secure delete against GNU shred on the same 200 MB file, 3 passes, each forced to the disk
# and the file removed at the end (shred -n 3 -u). Each run gets a fresh file written and
# synced beforehand. Also times the Secure File Delete window, which follows the progress
# of every 1024 bytes.
# Usage: bench/wipe/run.sh [BUILD_DIR] [WORK_DIR] [MEGABYTES]
set -euo pipefail
build=${1:-build}
bin=$(cd "$build/bin" && pwd)
work=${2:-$(mktemp -d)}
mb=${3:-200}
mkdir -p "$work"
work=$(cd "$work" && pwd)
file="$work/victim.bin"
trap 'rm -f "$file"' EXIT
command -v hyperfine >/dev/null || { echo "needs hyperfine (apt-get install hyperfine)"; exit 1; }
command -v shred >/dev/null || { echo "needs shred (coreutils)"; exit 1; }

prepare="$bin/bench_wipe gen $file $mb"
hyperfine -N --runs 5 --export-json "$work/wipe.json" --prepare "$prepare" \
    -n "shred -n 3 -u" "shred -n 3 -u $file" \
    -n "WipeFile, 3 passes" "$bin/bench_wipe wipe $file 3" \
    -n "Secure File Delete window, 3 passes" "$bin/bench_wipe dialog $file 3"
python3 - "$work/wipe.json" <<'PY'
import json, sys
r = json.load(open(sys.argv[1]))["results"]
peer = r[0]["mean"]
for x in r:
    print(f'{x["command"]}: {x["mean"]:.2f} s +- {x["stddev"]:.2f}, ratio to shred {x["mean"] / peer:.2f}')
PY
