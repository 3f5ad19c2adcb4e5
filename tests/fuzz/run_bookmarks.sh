#!/usr/bin/env bash
# Builds the bookmark file reader's fuzzer with clang (libFuzzer + AddressSanitizer +
# UndefinedBehaviorSanitizer) and runs it.
# Usage: tests/fuzz/run_bookmarks.sh [SECONDS]   (default 600). Needs clang,
# libclang-rt-14-dev and libxml2-dev. Inputs that crash or hang land in
# $FUZZ_OUT/bookmark-crashes; keep them under tests/data/webmarks/fuzz/, where
# tst_bookmarkfile reads them.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
src=$(cd "$here/../../src" && pwd)
data=$(cd "$here/../data/webmarks" && pwd)
out=${FUZZ_OUT:-/tmp/vumo-fuzz}
mkdir -p "$out/bookmark-corpus" "$out/bookmark-crashes"
find "$data" -type f -exec cp -n {} "$out/bookmark-corpus/" \; 2>/dev/null || true
clang++ -std=c++20 -g -O1 -fPIC -fsanitize=fuzzer,address,undefined -DQT_NO_KEYWORDS \
    -I"$src" $(pkg-config --cflags Qt6Core Qt6Sql libxml-2.0) \
    "$here/bookmark_fuzzer.cpp" "$src/webmarks/bookmarkfile.cpp" "$src/core/schema.cpp" \
    $(pkg-config --libs Qt6Core Qt6Sql libxml-2.0) -o "$out/bookmark_fuzzer"
cd "$out"
ASAN_OPTIONS=detect_leaks=0 ./bookmark_fuzzer -max_total_time="${1:-600}" -timeout=10 \
    -rss_limit_mb=2048 -max_len=65536 -dict="$here/bookmarks.dict" \
    -artifact_prefix=bookmark-crashes/ bookmark-corpus
