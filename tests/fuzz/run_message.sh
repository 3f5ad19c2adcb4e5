#!/usr/bin/env bash
# Builds the message reader's fuzzer with clang (libFuzzer + AddressSanitizer) and runs it.
# Usage: tests/fuzz/run_message.sh [SECONDS]   (default 600). Needs clang, libclang-rt-14-dev
# and libgmime-3.0-dev. Inputs that crash or hang land in $FUZZ_OUT/message-crashes; keep
# them under tests/data/mail/fuzz/, where tst_message reads them.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
src=$(cd "$here/../../src" && pwd)
data=$(cd "$here/../data/mail" && pwd)
out=${FUZZ_OUT:-/tmp/vumo-fuzz}
mkdir -p "$out/message-corpus" "$out/message-crashes"
find "$data" -type f ! -name '*.py' -exec cp -n {} "$out/message-corpus/" \; 2>/dev/null || true
clang++ -std=c++20 -g -O1 -fPIC -fsanitize=fuzzer,address,undefined -DQT_NO_KEYWORDS \
    -I"$src" $(pkg-config --cflags Qt6Core gmime-3.0) "$here/message_fuzzer.cpp" \
    "$src/mail/message.cpp" $(pkg-config --libs Qt6Core gmime-3.0) -o "$out/message_fuzzer"
cd "$out"
ASAN_OPTIONS=detect_leaks=0 ./message_fuzzer -max_total_time="${1:-600}" -timeout=10 \
    -rss_limit_mb=2048 -max_len=65536 -artifact_prefix=message-crashes/ message-corpus
