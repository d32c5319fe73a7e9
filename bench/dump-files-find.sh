#!/usr/bin/env bash
# How fast find indexes 1,000 .syx files of voice dumps beside 1,000 banks of the same voices:
# the first scan into an empty index, and a warm find of nothing new. The .syx files are the
# export of whole generated banks (256 voices each); both collections are hard links to UNIQUE
# files (default 100).
#   dump-files-find.sh [CLI [BANKGEN]]    (default: build/sonavist-cli build/sonavist-bankgen)
# COUNT (default 1000) and RUNS (default 5) change what is measured.
set -euo pipefail
cd "$(dirname "$0")/.."
cli=$(realpath "${1:-build/sonavist-cli}")
bankgen=$(realpath "${2:-build/sonavist-bankgen}")
count=${COUNT:-1000}
runs=${RUNS:-5}
unique=${UNIQUE:-100}
work=$(mktemp -d "${TMPDIR:-/tmp}/sonavist-dumps.XXXXXX")
trap 'rm -rf "$work"' EXIT
export XDG_CACHE_HOME="$work/cache"
mkdir -p "$work/unique"

# File n: 256 voices named from n, each with data of its own.
for ((n = 0; n < unique; n++)); do
    for ((v = 0; v < 256; v++)); do
        printf 'voice I%d-%03d Pf "V%d-%d"\ncommon %d\nelement 0 %d\n' $((v / 128 + 1)) \
            $((v % 128 + 1)) "$n" "$v" $((n * 256 + v + 1)) $((v + 1))
    done >"$work/desc"
    "$bankgen" "$work/desc" "$work/unique/B$n.s1v"
    "$cli" export "$work/unique/B$n.s1v" -o "$work/unique/B$n.syx" 2>/dev/null
done

median() { sort -g | awk '{a[NR] = $1} END {print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2}'; }
seconds() {
    local start=$(date +%s%N)
    "$cli" find x --in "$1" >/dev/null 2>&1 || true
    echo $((($(date +%s%N) - start) / 1000000))
}

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) cores"
for ext in s1v syx; do
    dir="$work/$ext"
    for ((i = 0; i < count; i++)); do
        ((i % 200)) || mkdir -p "$dir/d$((i / 200))"
        ln "$work/unique/B$((i % unique)).$ext" "$dir/d$((i / 200))/f$i.$ext"
    done
    rm -rf "$work/cache"
    first=$(seconds "$dir")
    warm=$(for ((r = 0; r < runs; r++)); do seconds "$dir"; done | median)
    size=$(stat -c %s "$work/cache/Sonavist/voices.sqlite")
    echo "$count .$ext files ($(du -sh --apparent-size "$work/unique/B0.$ext" | cut -f1) each):" \
        "first scan ${first} ms, warm ${warm} ms (median of $runs), index $((size / 1024)) KB"
done
