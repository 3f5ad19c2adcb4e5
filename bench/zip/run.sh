#!/usr/bin/env bash
# Vumo Zip's engine against Info-ZIP on the same 200 MB of mixed files: text of many sizes
# and already-compressed data (the same kind of text gzipped, and random bytes). Zips at
# level 9 (zip -9) and extracts the archive Info-ZIP wrote (unzip), each into a fresh folder.
# Usage: bench/zip/run.sh [BUILD_DIR] [WORK_DIR]
set -euo pipefail
build=${1:-build}
bin=$(cd "$build/bin" && pwd)
work=${2:-$(mktemp -d)}
mkdir -p "$work"
work=$(cd "$work" && pwd)
trap 'rm -rf "$work/src" "$work/out" "$work"/*.zip' EXIT
command -v hyperfine >/dev/null || { echo "needs hyperfine (apt-get install hyperfine)"; exit 1; }

# 140 MB of text, 40 MB of gzipped text, 20 MB of random bytes.
"$bin/bench_zip" gen "$work/src/text" 140
"$bin/bench_zip" gen "$work/gz" 160 >/dev/null
mkdir -p "$work/src/packed"
i=0
for f in $(find "$work/gz" -name '*.txt' | sort); do
    gzip -9 -c "$f" > "$work/src/packed/p$i.gz"; i=$((i + 1))
    [ "$(du -sm "$work/src/packed" | cut -f1)" -ge 40 ] && break
done
rm -rf "$work/gz"
head -c $((20 << 20)) /dev/urandom > "$work/src/packed/random.bin"
echo "input: $(du -sh "$work/src" | cut -f1) in $(find "$work/src" -type f | wc -l) files"

hyperfine -N --warmup 1 --runs 5 --export-json "$work/zip.json" \
    -n "zip -9" "bash -c 'cd $work/src && rm -f $work/theirs.zip && zip -q -r -9 $work/theirs.zip .'" \
    -n "Vumo Zip" "bash -c 'rm -f $work/ours.zip && $bin/bench_zip zip $work/ours.zip $work/src'"
hyperfine -N --warmup 1 --runs 5 --export-json "$work/unzip.json" \
    -n "unzip" "bash -c 'rm -rf $work/out && unzip -q $work/theirs.zip -d $work/out'" \
    -n "Vumo Zip" "bash -c 'rm -rf $work/out && $bin/bench_zip unzip $work/theirs.zip $work/out'"

# What we extracted is what went in.
diff -r "$work/src" "$work/out" >/dev/null && echo "extracted files identical to the input"
ls -l "$work/theirs.zip" "$work/ours.zip" | awk '{print $5, $9}'
python3 - "$work/zip.json" "$work/unzip.json" <<'PY'
import json, sys
for path, what in zip(sys.argv[1:], ["zip at level 9", "extract"]):
    r = json.load(open(path))["results"]
    peer, ours = r[0]["mean"], r[1]["mean"]
    print(f"{what}: Info-ZIP {peer:.2f} s, Vumo Zip {ours:.2f} s, ratio {ours / peer:.2f}")
PY
