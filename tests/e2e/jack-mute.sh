#!/usr/bin/env bash
# `sonavist-cli ports` against a JACK server that takes the connection and never answers: the
# listing still ends, with the built-in instrument, and says on standard error that JACK did not
# answer rather than let its devices look absent.
#   jack-mute.sh CLI
set -uo pipefail
cli=$1
work=$(mktemp -d)
server=sonavist-mute-$$
# Where libjack looks for a server of that name.
socket=/dev/shm/jack_${server}_$(id -u)_0
python3 -c '
import os, socket, sys
listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
listener.bind(sys.argv[1])
listener.listen(16)
print("ready", flush=True)
held = []
while True:
    held.append(listener.accept()[0])
' "$socket" >"$work/mute.out" 2>&1 &
pid=$!
trap 'kill $pid 2>/dev/null; wait $pid 2>/dev/null; rm -rf "$work" "$socket"' EXIT
for _ in $(seq 100); do
    grep -q ready "$work/mute.out" && break
    sleep 0.05
done
grep -q ready "$work/mute.out" || { echo "the mute server did not start:"; cat "$work/mute.out"; exit 1; }
failed=0
JACK_DEFAULT_SERVER=$server "$cli" ports >"$work/out" 2>"$work/err"
status=$?
[ $status = 0 ] || { echo "ports ended with $status"; failed=1; }
grep -q "Sonavist Virtual EX5" "$work/out" || { echo "ports listed:"; cat "$work/out"; failed=1; }
expected="ports: warning: the JACK server did not answer; its devices are not listed"
[ "$(cat "$work/err")" = "$expected" ] || { echo "standard error held:"; cat "$work/err"; failed=1; }
exit $failed
