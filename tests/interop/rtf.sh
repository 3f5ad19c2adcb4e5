#!/usr/bin/env bash
# Interop check of Vumo Words' RTF reader and writer against LibreOffice and pandoc, run by
# hand (it needs LibreOffice, which the test suite does not install).
#
# Each fixture of tests/data/rtf, and a few documents the codec writes itself (tables with
# merged cells and a nested table, pictures, headings with spacing and links, made by
# words_rtf_roundtrip --make), is opened and saved as Vumo Words does (words_rtf_roundtrip).
# LibreOffice then converts all originals and saved copies to flat ODF in one run, and
# structure.py compares original and saved copy: tables, rows and cells, merged cells,
# column widths (2 %), nesting, pictures and their sizes (2 %), heading levels, link
# addresses and paragraph spacing (one twip). For the codec's own documents it also compares
# what the codec built with what LibreOffice shows of the written file. pandoc's reading of
# original and saved copy is compared as well, for what pandoc 2.17 keeps of RTF: tables,
# rows, cells, pictures, headings and links.
#
# Prints a table of document x aspect ("same" or "DIFF"; for pandoc "fixed" where pandoc
# misreads the original but reads the saved copy as LibreOffice reads the original) and the
# differences below it; exits 1 on any difference. The converted files stay in the folder it names at the end.
# Needs: soffice (apt-get install --no-install-recommends libreoffice-writer-nogui), pandoc,
# python3, and a build folder with words_rtf_roundtrip built
# (cmake --build BUILD --target words_rtf_roundtrip).
# Usage: tests/interop/rtf.sh BUILD-FOLDER
set -euo pipefail
build=${1:?usage: rtf.sh BUILD-FOLDER}
here=$(cd "$(dirname "$0")" && pwd)
data=$(cd "$here/../data/rtf" && pwd)
tool=$(cd "$build" && pwd)/bin/words_rtf_roundtrip
[[ -x $tool ]] || { echo "rtf.sh: build words_rtf_roundtrip in $build first" >&2; exit 2; }
for t in soffice pandoc python3; do
    command -v "$t" >/dev/null || { echo "rtf.sh: $t is missing" >&2; exit 2; }
done
export QT_QPA_PLATFORM=offscreen
out=$(mktemp -d /tmp/rtf-interop.XXXXXX)
mkdir -p "$out/rtf" "$out/fodt" "$out/json"

names=()
for f in "$data"/*.rtf; do
    n=$(basename "$f" .rtf)
    cp "$f" "$out/rtf/$n.rtf"
    names+=("$n")
done
own=()
for kind in tables pictures headings; do
    "$tool" --make "$kind" "$out/rtf/own-$kind.rtf" >"$out/json/own-$kind.built.json" 2>/dev/null
    names+=("own-$kind")
    own+=("own-$kind")
done
files=()
for n in "${names[@]}"; do
    if ! "$tool" "$out/rtf/$n.rtf" "$out/rtf/$n.saved.rtf" 2>/dev/null; then
        echo "rtf.sh: the codec could not open and save $n.rtf" >&2
        exit 1
    fi
    files+=("$out/rtf/$n.rtf" "$out/rtf/$n.saved.rtf")
done

# One LibreOffice run for all, with a profile of its own.
soffice --headless -env:UserInstallation="file://$out/profile" --convert-to fodt \
    --outdir "$out/fodt" "${files[@]}" >"$out/soffice.log" 2>&1

manifest=$out/manifest.tsv
: >"$manifest"
for n in "${names[@]}"; do
    for copy in "$n" "$n.saved"; do
        if [[ -s $out/fodt/$copy.fodt ]]; then
            python3 "$here/structure.py" fodt "$out/fodt/$copy.fodt" >"$out/json/$copy.lo.json"
        fi
        if pandoc -f rtf -t json "$out/rtf/$copy.rtf" -o "$out/json/$copy.pandoc-ast.json" \
            2>/dev/null; then
            python3 "$here/structure.py" pandoc "$out/json/$copy.pandoc-ast.json" \
                >"$out/json/$copy.pandoc.json"
        fi
    done
    printf '%s\tlo\t%s\t%s\n' "$n LibreOffice" "$out/json/$n.lo.json" \
        "$out/json/$n.saved.lo.json" >>"$manifest"
    printf '%s\tpandoc\t%s\t%s\t%s\n' "$n pandoc" "$out/json/$n.pandoc.json" \
        "$out/json/$n.saved.pandoc.json" "$out/json/$n.lo.json" >>"$manifest"
done
for n in "${own[@]}"; do
    printf '%s\tlo\t%s\t%s\n' "$n built/LibreOffice" "$out/json/$n.built.json" \
        "$out/json/$n.lo.json" >>"$manifest"
done

echo "Original against saved copy (\"built\": what the codec built against what LibreOffice"
echo "reads of the file it wrote); lengths in pixels at 96 per inch."
set +e
python3 "$here/structure.py" report "$manifest"
rc=$?
set -e
echo
echo "Files: $out"
exit $rc
