#!/usr/bin/env bash
# The Windows command line against the Linux one on the demo banks: list, dump and export to
# .syx and .mid give the same bytes, messages and status.
# usage: compare-windows-output.sh LINUX_CLI WINE_RUN WINDOWS_CLI SCRATCH_DIR
set -euo pipefail
linux=$1 wine=$2 windows=$3 out=$4
banks=$(cd "$(dirname "$0")/../res/banks" && pwd)
rm -rf "$out" && mkdir -p "$out/linux" "$out/windows"
failures=0

# compare NAME ARGS...: BANK stands for the bank, OUT for a file named after the case.
compare() {
  local name=$1 status
  shift
  for side in linux windows; do
    local args=("${@//BANK/$banks/$bank.s1v}")
    args=("${args[@]//OUT/$out/$side/$name}")
    status=0
    if [ "$side" = linux ]; then
      timeout 60 "$linux" "${args[@]}" >"$out/$side/$name.stdout" 2>"$out/$side/$name.stderr" </dev/null || status=$?
    else
      timeout 120 "$wine" "$windows" "${args[@]}" >"$out/$side/$name.stdout" 2>"$out/$side/$name.stderr" </dev/null || status=$?
    fi
    echo "$status" >"$out/$side/$name.status"
  done
  for part in stdout stderr status syx mid; do
    [ -e "$out/linux/$name.$part" ] || continue
    if ! cmp -s "$out/linux/$name.$part" "$out/windows/$name.$part"; then
      echo "differs: $name ($part)"
      failures=$((failures + 1))
    fi
  done
}

for bank in Demo1 Demo2; do
  compare "$bank-list" list BANK
  compare "$bank-list-cat" list --cat-order BANK
  compare "$bank-list-inits" list --show-inits --cat-order BANK
  compare "$bank-dump-first" dump BANK I1-001
  compare "$bank-dump-last" dump BANK I2-128
  compare "$bank-export-syx" export BANK -o OUT.syx
  compare "$bank-export-mid" export BANK -o OUT.mid
  compare "$bank-export-two-mid" export BANK I1-002 I1-101 -o OUT.mid
done
cases=$(find "$out/linux" -name '*.status' | wc -l)
echo "windows output: $cases cases compared, $failures differences"
[ "$failures" -eq 0 ]
