#!/usr/bin/env bash
# The Contacts tab with 100,000 contacts: opening the tab, letter-tab jumps (target: under
# 16 ms, one frame at 60 Hz) and reading the book again. Run under Xvfb.
# Usage: bench/contacts/run.sh [BUILD_DIR] [CONTACTS]
set -euo pipefail
build=${1:-build}
count=${2:-100000}
bin=$(cd "$build/bin" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"; [ -n "${xvfb:-}" ] && kill $xvfb' EXIT
if [ -z "${DISPLAY:-}" ]; then
    Xvfb :92 -screen 0 1280x1024x24 >/dev/null 2>&1 & xvfb=$!
    export DISPLAY=:92
    sleep 1
fi
"$bin/bench_fill_store" "$work/Data" "$count" 0
VUMO_HOME=$work "$bin/bench_contacts"
