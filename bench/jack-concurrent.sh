#!/usr/bin/env bash
# Several `sonavist-cli send` at once over JACK, round after round, against one
# sonavist-virtual-ex5 on a JACK server (started when none runs). Prints each round's failures and
# the total; the exit status is 1 when any job failed.
#   bench/jack-concurrent.sh [PROCESSES [ROUNDS [BUSY]]]   (default 8 10 0)
# BUSY busy loops run beside the jobs to load the machine further.
set -euo pipefail
cd "$(dirname "$0")/.."
# A server of its own, so that nothing else running meets these jobs.
export JACK_DEFAULT_SERVER=${JACK_DEFAULT_SERVER:-sonavist-concurrent-$$}
processes=${1:-8}
rounds=${2:-10}
busy=${3:-0}
work=$(mktemp -d)
client=sonavist-pv-$$
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    scripts/jack-fixture.sh stop "$work/jack"
    rm -rf "$work"
}
trap cleanup EXIT
scripts/jack-fixture.sh start "$work/jack"
build/sonavist-virtual-ex5 --name "$client" >"$work/ex5.txt" 2>&1 &
pids+=($!)
for _ in $(seq 100); do
    grep -q ready "$work/ex5.txt" && break
    sleep 0.05
done
for _ in $(seq "$busy"); do
    (while :; do :; done) &
    pids+=($!)
done
bank=$PWD/res/banks/Demo1.s1v
# SONAVIST_CLI runs another build of the tool, to compare.
cli=${SONAVIST_CLI:-$PWD/build/sonavist-cli}
failed=0
for round in $(seq "$rounds"); do
    jobs=()
    for p in $(seq "$processes"); do
        dir=$work/r$round-p$p
        mkdir -p "$dir"
        (cd "$dir" && exec "$cli" send "$bank" I1-001 --in "$client" --out "$client" \
            >out.txt 2>err.txt) &
        jobs+=($!)
    done
    bad=0
    for p in $(seq "$processes"); do
        if ! wait "${jobs[$((p - 1))]}"; then
            bad=$((bad + 1))
            echo "round $round process $p: $(tail -n1 "$work/r$round-p$p/err.txt")"
            sed 's/^/    log: /' "$work/r$round-p$p/Sonavist.log" 2>/dev/null || true
        fi
    done
    echo "round $round: $bad of $processes failed"
    failed=$((failed + bad))
done
echo "$processes processes, $rounds rounds, $busy busy loops: $failed of $((processes * rounds)) jobs failed"
[ "$failed" -eq 0 ]
