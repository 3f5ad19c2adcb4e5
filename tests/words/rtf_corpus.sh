#!/usr/bin/env bash
# Opens and saves every RTF file of a folder with the RTF reader and writer (built with
# AddressSanitizer) and lists the files that crash, hang, or change their text. With
# --pandoc it also lists the words pandoc reads from a file that it no longer finds in
# the saved copy. Run by hand over a corpus that stays outside the project.
# Usage: tests/words/rtf_corpus.sh [--pandoc] FOLDER
set -euo pipefail
pandoc=0
if [[ ${1:-} == --pandoc ]]; then
    pandoc=1
    shift
fi
folder=${1:?usage: rtf_corpus.sh [--pandoc] FOLDER}
here=$(cd "$(dirname "$0")" && pwd)
src=$(cd "$here/../../src" && pwd)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
g++ -std=c++20 -g -O1 -fPIC -fsanitize=address -DQT_NO_KEYWORDS -I"$src" \
    $(pkg-config --cflags Qt6Gui) "$here/rtf_corpus.cpp" "$src"/words/rtf*.cpp \
    "$src/words/textcodec.cpp" $(pkg-config --libs Qt6Gui) \
    -o "$out/rtf_corpus"
files=0 bad=0
while IFS= read -r -d '' f; do
    files=$((files + 1))
    saved="$out/saved.rtf"
    rm -f "$saved"
    set +e
    result=$(ASAN_OPTIONS=detect_leaks=0 timeout 20 "$out/rtf_corpus" "$f" "$saved" 2>"$out/err")
    rc=$?
    set -e
    case $rc in
    0) ;;
    1) echo "$f: $result"; bad=$((bad + 1)) ;;
    124) echo "$f: hangs"; bad=$((bad + 1)) ;;
    *) echo "$f: crashes ($rc)"; grep -m3 'ERROR\|#[0-2] ' "$out/err" || true; bad=$((bad + 1)) ;;
    esac
    if [[ $pandoc == 1 && $rc == 0 && -s $saved ]]; then
        missing=$(python3 - "$f" "$saved" <<'PY'
import subprocess, sys
def words(path):
    try:
        r = subprocess.run(["pandoc", "-f", "rtf", "-t", "plain", path], capture_output=True,
                           text=True, timeout=60)
    except subprocess.TimeoutExpired:
        return None  # pandoc itself takes too long: no comparison
    return set(r.stdout.split()) if r.returncode == 0 else None
a, b = words(sys.argv[1]), words(sys.argv[2])
if a is not None and b is not None and a - b:
    print(" ".join(sorted(a - b)[:8]))
PY
        )
        if [[ -n $missing ]]; then
            echo "$f: words lost: $missing"
            bad=$((bad + 1))
        fi
    fi
done < <(find -L "$folder" -type f -iname '*.rtf' -print0 | sort -z)
echo "$files files, $bad with findings"
