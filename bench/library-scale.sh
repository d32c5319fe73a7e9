#!/usr/bin/env bash
# The voice library at 1,000, 20,000 and 100,000 banks: each figure beside its baseline, measured
# in the same run. The collections are hard links to a few hundred generated banks, so 100,000
# banks cost folders and inodes, not 19 GB.
#   library-scale.sh [CLI [BANKGEN [FIND_PROBE]]]    (default: build/sonavist-cli ...)
# SIZES (default "1000 20000 100000") and RUNS (default 5) change what is measured.
set -euo pipefail
cd "$(dirname "$0")/.."
cli=$(realpath "${1:-build/sonavist-cli}")
bankgen=$(realpath "${2:-build/sonavist-bankgen}")
probe=${3:-build/bench/probes/find_window_probe}
[ -x "$probe" ] && probe=$(realpath "$probe") || probe=""
sizes=${SIZES:-1000 20000 100000}
runs=${RUNS:-5}
work=$(mktemp -d "${TMPDIR:-/tmp}/sonavist-scale.XXXXXX")
trap 'rm -rf "$work"' EXIT
export XDG_CACHE_HOME="$work/cache"
index="$work/cache/Sonavist/voices.sqlite"
unique=300

# Bank n's voices: two of 32 words, so "bell" names about one voice in 15.
words=(Grand Warm Glass Silk Deep Saw Soft Hard Dark Air Metal Wood Wide Thin Fat Solo
       Pluck Bell Rain Fire Brass Reed Pipe Harp Choir Pad Lead Bass Organ Keys Tine Noise)
codes=(Pf Cp Or Gt Ba St Br Ld Pd xx)
make_bank() {
    local n=$1 slot name
    for ((v = 0; v < 256; v++)); do
        local k=$((n * 256 + v))
        printf -v slot 'I%d-%03d' $((v / 128 + 1)) $((v % 128 + 1))
        name="${words[k % 32]} ${words[(k / 32 + n) % 32]}"
        printf 'voice %s %s "%s"\ncommon %d\nelement 0 %d\n' "$slot" "${codes[k % 10]}" \
            "${name:0:12}" $((k + 1)) $((k * 4 + 1))
    done >"$work/desc"
    "$bankgen" "$work/desc" "$work/unique/B$n.s1v"
}
mkdir -p "$work/unique" "$work/before" "$work/after"
for ((n = 0; n < unique; n++)); do make_bank "$n"; done
# Every tenth bank is a link to one of these, then to one of the others: a change of its own
# files' link counts (and so change times) alone.
for ((n = 0; n < 30; n++)); do
    cp "$work/unique/B$n.s1v" "$work/before/B$n.s1v"
    cp "$work/unique/B$((n + 30)).s1v" "$work/after/B$n.s1v"
done

# COUNT banks under DIR in folders of PER banks, hard links to the unique ones.
collection() {
    local dir=$1 count=$2 per=$3 i
    for ((i = 0; i < count; i++)); do
        local folder="$dir/d$((i / per))" source="$work/unique/B$((i % unique)).s1v"
        ((i % per)) || mkdir -p "$folder"
        ((i % 10)) || source="$work/before/B$((i % 30)).s1v"
        ln "$source" "$folder/b$i.s1v"
    done
}

median() { sort -g | awk '{a[NR] = $1} END {print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2}'; }
# Seconds and peak kilobytes of one command, standard output dropped.
measure() { /usr/bin/time -f '%e %M' -o "$work/time" "$@" >/dev/null 2>"$work/err" || true; tail -1 "$work/time"; }
# "median seconds, median peak MB" of RUNS runs.
repeat() {
    local i out=()
    for ((i = 0; i < runs; i++)); do out+=("$(measure "$@")"); done
    printf '%s\n' "${out[@]}" >"$work/runs"
    printf '%s s, %s MB peak' "$(cut -d' ' -f1 "$work/runs" | median)" \
        "$(cut -d' ' -f2 "$work/runs" | median | awk '{printf "%.0f", $1 / 1024}')"
}
per_bank() { awk -v b="$(stat -c %s "$index")" -v n="$1" 'BEGIN {printf "%.1f KB a bank (%.1f MB)", b / n / 1024, b / 1048576}'; }
# Median milliseconds of RUNS runs of a command, after one to warm the caches.
ms() {
    local i
    "$@" >/dev/null 2>&1 || true
    for ((i = 0; i < runs; i++)); do
        local start=$(date +%s%N)
        "$@" >/dev/null 2>&1 || true
        echo $((($(date +%s%N) - start) / 1000))
    done | median | awk '{printf "%.1f ms", $1 / 1000}'
}

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) cores"
for size in $sizes; do
    rm -rf "$work/c" "$work/cache"
    collection "$work/c" "$size" 200
    collection "$work/c/f3" 4 4
    total=$((size + 4))
    echo "== $total banks"
    echo "first scan (find x --in ALL): $(measure "$cli" find x --in "$work/c" | awk '{printf "%s s, %.0f MB peak", $1, $2 / 1024}')"
    echo "index after the first scan: $(per_bank "$total")"
    echo "find grand --in f3 (4 banks): $(repeat "$cli" find grand --in "$work/c/f3")"
    rm -rf "$work/alone"
    XDG_CACHE_HOME="$work/alone" "$cli" find x --in "$work/c/f3" >/dev/null 2>&1 || true
    echo "  baseline, an index of f3 alone: $(XDG_CACHE_HOME="$work/alone" repeat "$cli" find grand --in "$work/c/f3")"
    echo "find \"\" --in ALL, warm: $(repeat "$cli" find "" --in "$work/c")"
    # A tenth of the banks changed: each replaced by another bank.
    for ((i = 0; i < size; i += 10)); do
        f="$work/c/d$((i / 200))/b$i.s1v"
        rm "$f"
        ln "$work/after/B$((i % 30)).s1v" "$f"
    done
    echo "re-scan, a tenth changed: $(measure "$cli" find x --in "$work/c" | awk '{printf "%s s, %.0f MB peak", $1, $2 / 1024}')"
    echo "index after the re-scan: $(per_bank "$total")"
    if [ -n "$probe" ]; then
        echo "Find window, ALL, empty name: $(QT_QPA_PLATFORM=offscreen measure "$probe" "$work/c" | awk '{printf "%s s, %.0f MB peak", $1, $2 / 1024}')"
    fi
done

# Warm find over 1,000 unchanged banks in 36 folders against the walk every re-scan needs.
rm -rf "$work/w" "$work/cache"
collection "$work/w" 1000 28
"$cli" find x --in "$work/w" >/dev/null 2>&1 || true
echo "== warm find, 1,000 banks in 36 folders"
echo "stat walk (find -printf): $(ms find "$work/w" -name '*.s1v' -printf '%T@ %s %p\n')"
echo "find \"no such voice\": $(ms "$cli" find "no such voice" --in "$work/w")"
echo "find bell ($("$cli" find bell --in "$work/w" 2>/dev/null | wc -l) voices): $(ms "$cli" find bell --in "$work/w")"
