#!/usr/bin/env bash
# sonavist-cli receive over the running JACK server against sonavist-virtual-ex5 --transmit: the
# file holds every message byte for byte, back to back as the instrument sent them; a receive
# killed with SIGKILL or ended with SIGTERM keeps every whole message it had; an existing file is
# refused and left as it was. A server that overruns its cycles (a machine far beyond its load)
# drops MIDI events itself; receive then reports a message that is not a voice, or one cut off.
# KEEP=1 keeps the scratch folder.
#   jack-receive.sh CLI VIRTUAL_EX5 BANK
set -uo pipefail
cli=$1 ex5=$2 bank=$3
work=$(mktemp -d)
client=sonavist-receive-test-$$
pids=()
trap 'kill "${pids[@]}" 2>/dev/null; wait 2>/dev/null; [ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT
cd "$work" || exit 1
failed=0
fail() { echo "$*"; failed=1; }
# Waits up to a minute for a file to hold a line matching the pattern (or `count` lines).
wait_for() {
    local file=$1 pattern=$2 count=${3:-1}
    for _ in $(seq 1200); do
        [ "$(cat "$file" 2>/dev/null | grep -c -- "$pattern")" -ge "$count" ] && return 0
        sleep 0.05
    done
    echo "waited in vain for $count of '$pattern' in $file:"; cat "$file"; return 1
}

"$cli" export "$bank" I1-001 I1-002 I1-003 I1-004 I1-005 I1-006 I1-007 I1-008 -o voices.syx || exit 1
# What the instrument sends: each dump with its device number, 3 here, in byte 2.
python3 - <<'PY' || exit 1
data = bytearray(open("voices.syx", "rb").read())
at = 0
while at < len(data):
    data[at + 2] = 3
    at = data.index(0xF7, at) + 1
open("expected.syx", "wb").write(data)
PY
count=$("$cli" list voices.syx | wc -l)

"$ex5" --name "$client" --transmit voices.syx --gap 0 --device-no 3 >ex5.out 2>&1 &
ex5_pid=$!
pids+=($ex5_pid)
wait_for ex5.out ready || exit 1
port=$client-out:out
transmitted=0
# Starts a receive into FILE with further options, after it says it listens sends SIGUSR1.
receive() {
    local file=$1; shift
    "$cli" receive --in "$port" -o "$file" --timeout 120 "$@" >"$file.rows" 2>"$file.err" &
    receive_pid=$!
    pids+=($receive_pid)
    wait_for "$file.err" listening || return 1
    kill -USR1 $ex5_pid
    transmitted=$((transmitted + 1))
}
# Whether a file is the first few whole messages of expected.syx, at least `least` of them. A
# SIGKILL that lands inside the write of a message may leave that one's head after them, which
# reading the file skips.
whole_prefix() {
    python3 - "$1" "$2" <<'PY'
import sys
got, least = open(sys.argv[1], "rb").read(), int(sys.argv[2])
expected = open("expected.syx", "rb").read()
ends = [i + 1 for i, b in enumerate(expected) if b == 0xF7]
sys.exit(0 if len(got) >= ends[least - 1] and expected.startswith(got) else 1)
PY
}

# Every voice, back to back, byte for byte; the rows are those `list` gives the file.
receive all.syx --count "$count" || exit 1
wait $receive_pid; status=$?
[ $status = 0 ] || fail "receive ended with $status: $(cat all.syx.err)"
cmp all.syx expected.syx || fail "the received file differs from what was sent"
"$cli" list all.syx | cmp - all.syx.rows || fail "receive printed other rows than list: $(cat all.syx.rows)"
wait_for ex5.out transmitted $transmitted || exit 1

# Killed after three voices: every whole message received so far is in the file.
receive killed.syx || exit 1
wait_for killed.syx.rows M-003 || exit 1
kill -KILL $receive_pid
wait $receive_pid 2>/dev/null
whole_prefix killed.syx 3 || fail "a killed receive left $(stat -c %s killed.syx) bytes, not what was sent"
[ "$("$cli" list killed.syx | wc -l)" -ge 3 ] || fail "a killed receive kept fewer than three voices"
wait_for ex5.out transmitted $transmitted || exit 1

# SIGTERM ends it as Ctrl-C does: status 0, the voices so far kept.
receive termed.syx || exit 1
wait_for termed.syx.rows M-002 || exit 1
kill -TERM $receive_pid
wait $receive_pid; status=$?
[ $status = 0 ] || fail "receive ended by SIGTERM with $status"
whole_prefix termed.syx 2 || fail "SIGTERM left $(stat -c %s termed.syx) bytes, not what was sent"
"$cli" list termed.syx | cmp - termed.syx.rows || fail "SIGTERM kept other voices than it listed"
wait_for ex5.out transmitted $transmitted || exit 1

# An existing file is refused and left as it was.
cp all.syx before.syx
"$cli" receive --in "$port" -o all.syx --timeout 1 >/dev/null 2>refused.err; status=$?
[ $status = 1 ] || fail "receive into an existing file ended with $status"
grep -q "it exists" refused.err || fail "receive into an existing file said: $(cat refused.err)"
cmp all.syx before.syx || fail "receive changed an existing file"

# Nothing arrives: the time-out ends it with status 1.
"$cli" receive --in "$port" -o silent.syx --timeout 1 >/dev/null 2>silent.err; status=$?
[ $status = 1 ] || fail "receive of nothing ended with $status: $(cat silent.err)"
exit $failed
