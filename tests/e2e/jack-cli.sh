#!/usr/bin/env bash
# sonavist-cli identify and send over the running JACK server against sonavist-virtual-ex5: the
# instrument must be recognised, and the voice it saved must be byte for byte the dump that
# `sonavist-cli dump` writes for the same slot. Stopped, the instrument stalls the server's graph:
# identify gives up opening the program's client or its ports and says so, and once the instrument
# runs again it is recognised. Stopped while identify waits for its answer, it takes no further
# request, and identify says what the error line means.
#   jack-cli.sh CLI VIRTUAL_EX5 BANK SLOT
set -uo pipefail
cli=$1 ex5=$2 bank=$3 slot=$4
work=$(mktemp -d)
client=sonavist-cli-test-$$
mkdir "$work/save"
"$ex5" --name "$client" --save-dir "$work/save" >"$work/ex5.out" 2>&1 &
pid=$!
trap 'kill $pid 2>/dev/null; wait $pid 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 100); do
    grep -q ready "$work/ex5.out" && break
    sleep 0.05
done
grep -q ready "$work/ex5.out" || { echo "sonavist-virtual-ex5 did not start:"; cat "$work/ex5.out"; exit 1; }
cd "$work" || exit 1
ports=(--in "$client-out:out" --out "$client:in")
failed=0

identified=$("$cli" identify "${ports[@]}")
[ "$identified" = EX5 ] || { echo "identify printed '$identified'"; cat Sonavist.log; failed=1; }
grep -q "MIDI IN=$client-out:out" Sonavist.log || { echo "the log names other ports:"; cat Sonavist.log; failed=1; }

sent=$("$cli" send "$bank" "$slot" "${ports[@]}")
[ "$sent" = "Voice sent" ] || { echo "send printed '$sent'"; cat Sonavist.log; failed=1; }
"$cli" dump "$bank" "$slot" -o expected.syx || failed=1
# The identity request was the first message it saved, the voice the second.
if ! cmp save/002.syx expected.syx; then
    echo "the instrument saved another voice than the dump:"; ls -l save; cat "$work/ex5.out"
    failed=1
fi
kill -STOP $pid
stalled=$(timeout 60 "$cli" identify "${ports[@]}" 2>&1)
status=$?
kill -CONT $pid
[ $status = 1 ] || { echo "identify of a stopped instrument ended with $status: $stalled"; failed=1; }
[[ $stalled == *"Cannot open MIDI device"* || $stalled == *"no MIDI input device"* ]] || { echo "identify of a stopped instrument printed: $stalled"; failed=1; }
identified=$("$cli" identify "${ports[@]}")
[ "$identified" = EX5 ] || { echo "identify after the stop printed '$identified'"; cat Sonavist.log; failed=1; }

# Asked on a device number it does not answer to, the instrument is stopped once the request came.
before=$(wc -c <"$work/ex5.out")
"$cli" identify "${ports[@]}" --device-no 2 --no-log 2>stalled.err &
job=$!
for _ in $(seq 600); do
    tail -c +$((before + 1)) "$work/ex5.out" | grep -q "identity request for device 2" && break
    sleep 0.1
done
kill -STOP $pid
for _ in $(seq 600); do
    kill -0 $job 2>/dev/null || break
    sleep 0.1
done
kill -CONT $pid
wait $job
for text in "Error 0x41 unpreparing MIDI out header" \
    "identify: the device did not take the message: is the instrument or the JACK client stopped?"; do
    grep -qF "$text" stalled.err || { echo "identify of an instrument stopped in the job lacks '$text':"; cat stalled.err; failed=1; }
done
exit $failed
