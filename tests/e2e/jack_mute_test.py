#!/usr/bin/python3
"""sonavist-cli ports against a JACK server that takes the connection and never answers: the
listing still ends, with the built-in instrument, and says on standard error that JACK did not
answer rather than let its devices look absent.

usage: jack_mute_test.py CLI
"""
import os
import socket
import subprocess
import sys

CLI = sys.argv[1]
SERVER = f"sonavist-mute-{os.getpid()}"
# Where libjack looks for a server of that name; nothing here accepts what connects.
SOCKET = f"/dev/shm/jack_{SERVER}_{os.getuid()}_0"
WARNING = "ports: warning: the JACK server did not answer; its devices are not listed\n"

listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
listener.bind(SOCKET)
listener.listen(16)
try:
    run = subprocess.run([CLI, "ports"], env={**os.environ, "JACK_DEFAULT_SERVER": SERVER},
                         capture_output=True, text=True, timeout=300, check=False)
finally:
    os.unlink(SOCKET)
failures = []
if run.returncode != 0:
    failures.append(f"ports ended with {run.returncode}")
if "Sonavist Virtual EX5" not in run.stdout:
    failures.append(f"ports listed: {run.stdout!r}")
if run.stderr != WARNING:
    failures.append(f"standard error held: {run.stderr!r}")
if failures:
    print("\n".join(failures))
sys.exit(1 if failures else 0)
