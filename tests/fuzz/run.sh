#!/usr/bin/env bash
# Builds the RTF reader's fuzzer with clang (libFuzzer + AddressSanitizer) and runs it.
# Usage: tests/fuzz/run.sh [SECONDS]   (default 600). Needs clang and libclang-rt-14-dev.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
src=$(cd "$here/../../src" && pwd)
out=${FUZZ_OUT:-/tmp/vumo-fuzz}
mkdir -p "$out/corpus" "$out/crashes"
cp -n "$here"/../data/rtf/*.rtf "$here"/corpus/* "$out/corpus/" 2>/dev/null || true
clang++ -std=c++20 -g -O1 -fPIC -fsanitize=fuzzer,address -DQT_NO_KEYWORDS -I"$src" \
    $(pkg-config --cflags Qt6Gui) "$here/rtf_fuzzer.cpp" "$src"/words/rtf*.cpp \
    "$src/words/textcodec.cpp" $(pkg-config --libs Qt6Gui) \
    -o "$out/rtf_fuzzer"
cd "$out"
ASAN_OPTIONS=detect_leaks=0 ./rtf_fuzzer -max_total_time="${1:-600}" -timeout=10 \
    -rss_limit_mb=2048 -max_len=65536 -artifact_prefix=crashes/ corpus
