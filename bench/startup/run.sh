#!/usr/bin/env bash
# Start-up to main window shown, with 100,000 contacts and 50,000 mail records, against a
# minimal Qt Widgets program showing one empty window. Run under Xvfb.
# Usage: bench/startup/run.sh [BUILD_DIR]
set -euo pipefail
build=${1:-build}
bin=$(cd "$build/bin" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"; [ -n "${xvfb:-}" ] && kill $xvfb' EXIT
command -v hyperfine >/dev/null || { echo "needs hyperfine (apt-get install hyperfine)"; exit 1; }
if [ -z "${DISPLAY:-}" ]; then
    Xvfb :91 -screen 0 1280x1024x24 >/dev/null 2>&1 & xvfb=$!
    export DISPLAY=:91
    sleep 1
fi
"$bin/bench_fill_store" "$work/Data" 100000 50000
export VUMO_HOME=$work
hyperfine -N --warmup 3 --runs 20 --export-json "$work/times.json" \
    "$bin/bench_minimal_window" "$bin/bench_startup"
python3 - "$work/times.json" <<'PY'
import json, sys
r = json.load(open(sys.argv[1]))["results"]
peer, ours = r[0]["mean"], r[1]["mean"]
print(f"minimal window {peer*1000:.1f} ms, Vumo Office {ours*1000:.1f} ms, ratio {ours/peer:.2f}")
PY
for prog in bench_minimal_window bench_startup; do
    /usr/bin/time -f "$prog: max resident %M KB" "$bin/$prog" >/dev/null
done
