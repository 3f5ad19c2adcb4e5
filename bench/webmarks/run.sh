#!/usr/bin/env bash
# Importing a browser bookmark file of 50,000 links in 500 folders, each link with an ICON
# data URI (some 40 MB), into an empty store, against Python 3 doing the same with
# html.parser and sqlite3 in one transaction (import_bookmarks.py). Each run starts from an
# empty store.
# Usage: bench/webmarks/run.sh [BUILD_DIR] [WORK_DIR] [BOOKMARKS]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build}
bin=$(cd "$build/bin" && pwd)
work=${2:-$(mktemp -d)}
count=${3:-50000}
mkdir -p "$work"
work=$(cd "$work" && pwd)
command -v hyperfine >/dev/null || { echo "needs hyperfine (apt-get install hyperfine)"; exit 1; }
file="$work/bookmarks.html"
"$bin/bench_webmarks" gen "$file" "$count" 500
"$bin/bench_webmarks" ddl > "$work/webmarks.sql"
ls -l "$file"

hyperfine -N --runs 5 --export-json "$work/webmarks.json" \
    --prepare "python3 $here/import_bookmarks.py create $work/python.db $work/webmarks.sql" \
    -n "Python html.parser + sqlite3" "python3 $here/import_bookmarks.py import $work/python.db $file" \
    --prepare "$bin/bench_webmarks store $work/vumo" \
    -n "Vumo import" "$bin/bench_webmarks import $work/vumo $file"
python3 - "$work/webmarks.json" <<'PY'
import json, sys
r = json.load(open(sys.argv[1]))["results"]
peer = r[0]["mean"]
for x in r:
    print(f'{x["command"]}: {x["mean"]:.2f} s +- {x["stddev"]:.2f}, ratio to Python {x["mean"] / peer:.2f}')
PY
# Both stored the same rows.
python3 - "$work/python.db" "$work/vumo/Data/vumo.db" <<'PY'
import sqlite3, sys
def rows(path):
    db = sqlite3.connect(path)
    db.create_collation("VUMOCASE", lambda a, b: (a.casefold() > b.casefold()) - (a.casefold() < b.casefold()))
    return sorted(db.execute("SELECT Name, URL, Category, Notes FROM webmarks"))
a, b = rows(sys.argv[1]), rows(sys.argv[2])
print(f"rows: Python {len(a)}, Vumo {len(b)}, {'the same' if a == b else 'DIFFERENT'}")
PY
